# Build helpers shared by every folder, so a folder's CMakeLists.txt is a line or two.
#
# pi_library(NAME [DIRS d...] [DEPS t...] [PRIVATE_DEPS t...])
#   A static library `pi_NAME` of every .cpp in the calling folder (and in DIRS, relative to it).
#   The include root is src/, so headers are included as "bignum/huge_number.h".
# pi_test(NAME [DEPS t...])
#   A GoogleTest executable `NAME_tests` of every .cpp in tests/NAME, registered with CTest.
#   Tests run with the repository root as working directory, so fixtures and assets/ resolve.
# pi_bench(NAME [DEPS t...])
#   A Google Benchmark program `NAME_bench` from bench/NAME_bench.cpp.

set(PI_WARNINGS -Wall -Wextra)
# GCC 12 at -O3 reports overlapping copies inside std::string's own operator+ on a literal and
# a temporary (a known false positive of the standard library's inlined code); nothing of ours.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  list(APPEND PI_WARNINGS -Wno-restrict)
endif()
set(PI_SOURCE_ROOT ${CMAKE_CURRENT_LIST_DIR}/..)

function(pi_library name)
  cmake_parse_arguments(ARG "" "" "DIRS;DEPS;PRIVATE_DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  foreach(d ${ARG_DIRS})
    file(GLOB more CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${d}/*.cpp)
    list(APPEND sources ${more})
  endforeach()
  if(NOT sources)
    # A folder whose code has not landed yet still gives its dependents an include root.
    add_library(pi_${name} INTERFACE)
    target_include_directories(pi_${name} INTERFACE ${PI_SOURCE_ROOT}/src)
    target_link_libraries(pi_${name} INTERFACE ${ARG_DEPS})
    return()
  endif()
  add_library(pi_${name} STATIC ${sources})
  target_include_directories(pi_${name} PUBLIC ${PI_SOURCE_ROOT}/src)
  target_compile_options(pi_${name} PRIVATE ${PI_WARNINGS})
  target_link_libraries(pi_${name} PUBLIC ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
endfunction()

function(pi_test name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${PI_SOURCE_ROOT}/tests/${name}/*.cpp)
  if(NOT sources)
    return()
  endif()
  add_executable(${name}_tests ${sources})
  target_include_directories(${name}_tests PRIVATE ${PI_SOURCE_ROOT}/tests ${PI_SOURCE_ROOT}/src)
  target_compile_options(${name}_tests PRIVATE ${PI_WARNINGS})
  target_link_libraries(${name}_tests PRIVATE ${ARG_DEPS} GTest::gmock GTest::gtest_main)
  target_compile_definitions(${name}_tests PRIVATE PI_SOURCE_DIR="${PI_SOURCE_ROOT}")
  gtest_discover_tests(${name}_tests WORKING_DIRECTORY ${PI_SOURCE_ROOT} DISCOVERY_TIMEOUT 60)
endfunction()

function(pi_bench name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  set(src ${PI_SOURCE_ROOT}/bench/${name}_bench.cpp)
  if(NOT EXISTS ${src})
    return()
  endif()
  add_executable(${name}_bench ${src})
  target_compile_options(${name}_bench PRIVATE ${PI_WARNINGS})
  target_link_libraries(${name}_bench PRIVATE ${ARG_DEPS} benchmark::benchmark)
  target_compile_definitions(${name}_bench PRIVATE PI_SOURCE_DIR="${PI_SOURCE_ROOT}")
endfunction()
