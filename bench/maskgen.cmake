# The whole mask generation entry point at scale 2.
glim_add_benchmark(maskgen_bench SOURCES "${CMAKE_CURRENT_SOURCE_DIR}/MaskGenBench.cpp"
                   LIBS engine testsupport)
