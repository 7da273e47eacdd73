# cmake -DNM=<nm> -DMODULES=<dll>;... -P CheckNoStartUpCode.cmake
# Fails when a module defines a static initialiser (GCC names them _GLOBAL__sub_I_<file>): code
# the C runtime's DLL entry would run on loading the module.
foreach(module IN LISTS MODULES)
  execute_process(COMMAND ${NM} --defined-only "${module}" OUTPUT_VARIABLE symbols
                  RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "${NM} failed on ${module}")
  endif()
  string(REGEX MATCHALL "_GLOBAL__sub_I_[^\n]*" initialisers "${symbols}")
  if(initialisers)
    list(JOIN initialisers "\n  " list)
    message(FATAL_ERROR "${module} runs code when loaded:\n  ${list}")
  endif()
  message(STATUS "${module}: no static initialisers")
endforeach()
