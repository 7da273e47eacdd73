# cmake -DNM=<nm> -DOBJDUMP=<objdump> -DMODULES=<dll>;... -P CheckNoStartUpCode.cmake
# Fails when loading a module would run code of ours: a static initialiser (GCC names them
# _GLOBAL__sub_I_<file>), which the C runtime's DLL entry runs, or a DllMain that does more than
# return TRUE.
cmake_minimum_required(VERSION 3.25)

# DllMain's body as the compiler makes `return TRUE;` of a stdcall function of three arguments:
# with a frame (no optimisation) or without.
set(returns_true
  "push %ebp|mov %esp,%ebp|mov $0x1,%eax|pop %ebp|ret $0xc"
  "mov $0x1,%eax|ret $0xc")

# The instructions from `address` up to the first return, each as "mnemonic operands", joined
# by "|"; padding (nop) left out. Empty when there is no return within the first 256 bytes.
function(instructions_to_return module address out)
  math(EXPR stop "0x${address} + 256" OUTPUT_FORMAT HEXADECIMAL)
  execute_process(COMMAND ${OBJDUMP} -d --no-show-raw-insn --start-address=0x${address}
                          --stop-address=${stop} "${module}"
                  OUTPUT_VARIABLE listing RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "${OBJDUMP} failed on ${module}")
  endif()
  string(REPLACE ";" "\\;" listing "${listing}")
  string(REPLACE "\n" ";" lines "${listing}")
  set(body "")
  foreach(line IN LISTS lines)
    # "  6dd814b0:\tpush   %ebp" (an instruction line: address, colon, tab)
    if(NOT line MATCHES "^ *[0-9a-f]+:\t(.*)$")
      continue()
    endif()
    string(REGEX REPLACE "[ \t]+" " " instruction "${CMAKE_MATCH_1}")
    string(REGEX REPLACE " *#.*$" "" instruction "${instruction}")
    string(STRIP "${instruction}" instruction)
    if(instruction MATCHES "^nop")
      continue()
    endif()
    list(APPEND body "${instruction}")
    if(instruction MATCHES "^ret")
      list(JOIN body "|" joined)
      set(${out} "${joined}" PARENT_SCOPE)
      return()
    endif()
  endforeach()
  set(${out} "" PARENT_SCOPE)
endfunction()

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

  if(NOT symbols MATCHES "(^|\n)([0-9a-f]+) T _DllMain@12(\n|$)")
    message(FATAL_ERROR "${module} has no DllMain (_DllMain@12) among its symbols")
  endif()
  instructions_to_return("${module}" "${CMAKE_MATCH_2}" body)
  if(NOT body IN_LIST returns_true)
    if(body STREQUAL "")
      set(body "(no return within its first 256 bytes)")
    endif()
    string(REPLACE "|" "\n  " body "${body}")
    message(FATAL_ERROR "${module}'s DllMain does more than return TRUE:\n  ${body}")
  endif()
  message(STATUS "${module}: no static initialisers; DllMain only returns TRUE")
endforeach()
