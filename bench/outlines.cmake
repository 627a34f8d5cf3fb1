glim_add_benchmark(outlines_bench SOURCES "${CMAKE_CURRENT_SOURCE_DIR}/OutlinesBench.cpp" LIBS engine)
