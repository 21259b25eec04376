# Renames token identifiers of the generated C++ that collide with C++ macros. The token NULL
# becomes NULL_ in C++ (the enum, the accessors, the references); the vocabulary's texts keep
# "NULL", so token and rule names stay exactly those of the grammar.
#
# Usage: cmake -DDIR=<directory of generated files> -P rename_cpp_reserved.cmake
file(GLOB generated ${DIR}/*.h ${DIR}/*.cpp)
foreach(f IN LISTS generated)
  file(READ ${f} text)
  string(REGEX REPLACE "([^\"A-Za-z0-9_])NULL([^\"A-Za-z0-9_])" "\\1NULL_\\2" fixed "${text}")
  if(NOT fixed STREQUAL text)
    file(WRITE ${f} "${fixed}")
  endif()
endforeach()
