# An edge-count drag in the test window's Edge Finding Options pane on the real engine: the window
# stand-in of the workspace tests is compiled in.
if(TARGET workspace)
    glim_find_qt(Core Gui Widgets Test)
    glim_add_benchmark(edge_bench
                       SOURCES "${CMAKE_CURRENT_SOURCE_DIR}/EdgeBench.cpp"
                               "${CMAKE_SOURCE_DIR}/tests/workspace/WorkspaceHarness.cpp"
                               "${CMAKE_SOURCE_DIR}/tests/workspace/WorkspaceHarness.h"
                       LIBS workspace Qt6::Test)
    set_target_properties(edge_bench PROPERTIES AUTOMOC ON)
    target_include_directories(edge_bench PRIVATE "${CMAKE_SOURCE_DIR}/tests")
endif()
