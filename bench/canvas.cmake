# The zoom canvas on the kite as a 16-bit PNG (working resolution 2) with its status overlay and
# segment edges: a full repaint of a 1920 x 1080 viewport at zoom 1, and a brush outline move.
# Built over the workspace test window, which stands in for the main window.
if(TARGET workspace AND TARGET testsupport)
    glim_find_qt(Core Gui Widgets Test)
    glim_add_benchmark(canvas_bench
                       SOURCES "${CMAKE_CURRENT_SOURCE_DIR}/CanvasBench.cpp"
                               "${CMAKE_SOURCE_DIR}/tests/workspace/WorkspaceHarness.cpp"
                               "${CMAKE_SOURCE_DIR}/tests/workspace/WorkspaceHarness.h"
                       LIBS workspace testsupport Qt6::Test)
    target_include_directories(canvas_bench PRIVATE "${CMAKE_SOURCE_DIR}/tests")
    set_target_properties(canvas_bench PROPERTIES AUTOMOC ON)
endif()
