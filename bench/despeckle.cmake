glim_add_benchmark(despeckle_bench SOURCES "${CMAKE_CURRENT_SOURCE_DIR}/DespeckleBench.cpp"
                   LIBS engine)
