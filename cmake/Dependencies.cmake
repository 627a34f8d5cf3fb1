# Third-party libraries. Their headers are SYSTEM so that warnings stay about our own code.
set(THREADS_PREFER_PTHREAD_FLAG ON)
find_package(Threads REQUIRED)
find_package(Boost 1.74 REQUIRED COMPONENTS thread)
find_package(PkgConfig REQUIRED)
pkg_check_modules(BLITZ REQUIRED IMPORTED_TARGET blitz)

# Blitz++ in its thread-safe configuration. BZ_THREADSAFE changes the layout of the array
# memory blocks, so every translation unit that includes Blitz must see the same definition:
# it travels as an INTERFACE definition of this target to everything that links it.
add_library(glim_blitz INTERFACE)
target_include_directories(glim_blitz SYSTEM INTERFACE ${BLITZ_INCLUDE_DIRS})
target_compile_definitions(glim_blitz INTERFACE BZ_THREADSAFE ${BLITZ_CFLAGS_OTHER})
# glibc carries pthreads itself, so Threads::Threads adds no flag; Blitz needs -pthread (which
# defines _REENTRANT) to pick its pthread reference-count locks.
target_compile_options(glim_blitz INTERFACE -pthread)
target_link_options(glim_blitz INTERFACE -pthread)
target_link_libraries(glim_blitz INTERFACE ${BLITZ_LINK_LIBRARIES} Threads::Threads)

add_library(glim_boost_thread INTERFACE)
target_include_directories(glim_boost_thread SYSTEM INTERFACE ${Boost_INCLUDE_DIRS})
target_link_libraries(glim_boost_thread INTERFACE Boost::thread Threads::Threads)

# Qt is looked up only by the layers that use it, so the engine never has it on its paths.
macro(glim_find_qt)
    find_package(Qt6 REQUIRED COMPONENTS ${ARGN})
endmacro()

find_package(PNG REQUIRED)
find_package(TIFF REQUIRED)
find_package(JPEG REQUIRED)
