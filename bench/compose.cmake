# Composition benchmarks on photographs: the image processors (JPEG size search, blur, unsharp
# mask), and the whole final-image pipeline on a 2560 x 1600 canvas.
if(TARGET compose)
    glim_add_benchmark(compose_bench SOURCES "${CMAKE_SOURCE_DIR}/bench/ComposeBench.cpp"
                       LIBS compose)
    glim_add_benchmark(final_image_bench SOURCES "${CMAKE_SOURCE_DIR}/bench/FinalImageBench.cpp"
                       LIBS compose)
endif()
