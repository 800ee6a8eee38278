# cmake -DNM=nm -DMODULE=lib.so -DOUT=file -P JuskModuleImports.cmake
# Writes the linker's dynamic list of what a module takes from the program that loads it: every
# symbol the module leaves undefined. The program exports those it defines and nothing else;
# the rest come from the shared libraries and are ignored by the linker. The file is rewritten
# only when the list changes, so the program is relinked only then.
execute_process(COMMAND ${NM} -D --undefined-only --format=posix ${MODULE}
  OUTPUT_VARIABLE symbols RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cannot list the undefined symbols of ${MODULE}")
endif()
string(REGEX MATCHALL "[^\n]+" lines "${symbols}")
set(list "{\n")
foreach(line IN LISTS lines)
  string(REGEX REPLACE " .*" "" symbol "${line}")
  # Versioned names (malloc@GLIBC_2.2.5) come from system libraries.
  if(NOT symbol MATCHES "@")
    string(APPEND list "  ${symbol};\n")
  endif()
endforeach()
string(APPEND list "};\n")
file(WRITE ${OUT}.new "${list}")
file(COPY_FILE ${OUT}.new ${OUT} ONLY_IF_DIFFERENT)
file(REMOVE ${OUT}.new)
