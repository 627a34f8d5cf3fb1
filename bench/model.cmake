glim_find_qt(Core Gui Test)
glim_add_benchmark(model_bench SOURCES "${CMAKE_CURRENT_SOURCE_DIR}/ModelBench.cpp"
                   LIBS model Qt6::Test)
