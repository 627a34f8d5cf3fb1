# Reduction to working scale, distance propagation, colour pyramids and the mask pixel pass.
glim_add_benchmark(matting_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/MattingBench.cpp
                   LIBS engine testsupport)
