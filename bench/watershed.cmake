glim_add_benchmark(watershed_bench SOURCES "${CMAKE_CURRENT_SOURCE_DIR}/WatershedBench.cpp"
                   LIBS engine testsupport)
