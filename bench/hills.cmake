glim_add_benchmark(hills_bench SOURCES "${CMAKE_CURRENT_SOURCE_DIR}/HillsBench.cpp"
                   LIBS engine testsupport)
