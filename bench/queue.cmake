glim_add_benchmark(queue_bench SOURCES "${CMAKE_CURRENT_SOURCE_DIR}/NymaskThreadBench.cpp"
                   LIBS model)
