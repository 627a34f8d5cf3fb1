glim_add_benchmark(autoblend_bench SOURCES "${CMAKE_CURRENT_SOURCE_DIR}/AutoBlendBench.cpp"
                   LIBS engine)
