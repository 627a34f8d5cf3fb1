glim_add_benchmark(undo_bench SOURCES "${CMAKE_CURRENT_SOURCE_DIR}/UndoBench.cpp" LIBS engine)
