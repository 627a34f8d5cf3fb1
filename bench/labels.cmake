glim_add_benchmark(labels_bench SOURCES "${CMAKE_CURRENT_SOURCE_DIR}/LabelsBench.cpp"
                   LIBS engine testsupport)
