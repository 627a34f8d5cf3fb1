glim_add_benchmark(features_bench SOURCES "${CMAKE_CURRENT_SOURCE_DIR}/FeaturesBench.cpp"
                   LIBS engine testsupport)
