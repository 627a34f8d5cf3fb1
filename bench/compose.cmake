# Image processors of the composition: JPEG size search, blur and unsharp mask on a photograph.
if(TARGET compose)
    glim_add_benchmark(compose_bench SOURCES "${CMAKE_SOURCE_DIR}/bench/ComposeBench.cpp"
                       LIBS compose)
endif()
