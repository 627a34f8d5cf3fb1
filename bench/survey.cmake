# The dab survey: region counts and strength-0 local dabs on the test photographs.
add_executable(dab_survey DabSurvey.cpp)
target_link_libraries(dab_survey PRIVATE engine testsupport)
target_include_directories(dab_survey PRIVATE "${CMAKE_SOURCE_DIR}")
