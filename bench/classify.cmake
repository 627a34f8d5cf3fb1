glim_add_benchmark(classify_bench SOURCES "${CMAKE_CURRENT_SOURCE_DIR}/ClassifyBench.cpp"
                   LIBS engine testsupport)
