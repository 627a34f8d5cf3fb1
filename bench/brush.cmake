# A brush stroke through the test window's canvas on the real engine: the window stand-in of the
# workspace tests is compiled in.
if(TARGET workspace)
    glim_find_qt(Core Gui Widgets Test)
    glim_add_benchmark(brush_bench
                       SOURCES "${CMAKE_CURRENT_SOURCE_DIR}/BrushBench.cpp"
                               "${CMAKE_SOURCE_DIR}/tests/workspace/WorkspaceHarness.cpp"
                               "${CMAKE_SOURCE_DIR}/tests/workspace/WorkspaceHarness.h"
                       LIBS workspace Qt6::Test)
    set_target_properties(brush_bench PROPERTIES AUTOMOC ON)
    target_include_directories(brush_bench PRIVATE "${CMAKE_SOURCE_DIR}/tests")
endif()
