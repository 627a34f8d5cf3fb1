glim_add_benchmark(analysis_bench SOURCES AnalysisBench.cpp LIBS engine testsupport)
