glim_add_benchmark(gradient_bench SOURCES "${CMAKE_CURRENT_SOURCE_DIR}/GradientBench.cpp"
                   LIBS engine testsupport)
