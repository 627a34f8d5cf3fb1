# The effects' worker steps on photographs: shadow masks and one highlight dab.
if(TARGET compose)
    glim_add_benchmark(effects_bench SOURCES "${CMAKE_SOURCE_DIR}/bench/EffectsBench.cpp"
                       LIBS compose)
endif()
