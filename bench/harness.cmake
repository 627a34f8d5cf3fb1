# The engine harness: the application's road from photograph to cut-out, timed step by step.
add_executable(engine_harness EngineHarness.cpp)
target_link_libraries(engine_harness PRIVATE engine testsupport)
target_include_directories(engine_harness PRIVATE "${CMAKE_SOURCE_DIR}")
