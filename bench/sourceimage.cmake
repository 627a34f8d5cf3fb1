glim_add_benchmark(sourceimage_bench
                   SOURCES "${CMAKE_CURRENT_SOURCE_DIR}/SourceImageBench.cpp"
                           "${CMAKE_SOURCE_DIR}/tests/model/ImageFiles.cpp"
                   LIBS model)
