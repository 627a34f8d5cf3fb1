# glim_add_layer(NAME folder) makes a static library from every source under the folder.
# Sources are globbed so that adding a class means adding its two files.
function(glim_add_layer name folder)
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS
         "${CMAKE_SOURCE_DIR}/${folder}/*.cpp" "${CMAKE_SOURCE_DIR}/${folder}/*.c"
         "${CMAKE_SOURCE_DIR}/${folder}/*.h")
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC "${CMAKE_SOURCE_DIR}")
endfunction()

# glim_add_test_suite(NAME folder LIBS...) makes one GoogleTest executable from every source
# under tests/<folder> and registers its tests with CTest.
function(glim_add_test_suite name folder)
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/tests/${folder}/*.cpp"
         "${CMAKE_SOURCE_DIR}/tests/${folder}/*.c" "${CMAKE_SOURCE_DIR}/tests/${folder}/*.h")
    if(NOT sources)
        return()
    endif()
    add_executable(${name} ${sources})
    target_link_libraries(${name} PRIVATE ${ARGN} GTest::gtest GTest::gmock GTest::gtest_main)
    target_include_directories(${name} PRIVATE "${CMAKE_SOURCE_DIR}" "${CMAKE_SOURCE_DIR}/tests")
    target_compile_definitions(${name} PRIVATE GLIM_TESTDATA_DIR="${GLIM_TESTDATA_DIR}")
    gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
                         PROPERTIES ENVIRONMENT "${GLIM_TEST_ENVIRONMENT}")
endfunction()
