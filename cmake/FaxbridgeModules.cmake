# faxbridge_add_module(<target> FROM <static target> [NAME <module>] [SOURCES <file>...])
#
# 32-bit Windows only: the library module (DLL) <module>.dll (by default <target>.dll), built
# from the very sources of the static library <static target>, read from it once the
# directory's CMakeLists.txt has been processed, so a source added to the static library later
# in the file reaches the module too. SOURCES adds what only the module has (its DllMain). Forms embedded
# in the static library (faxbridge_add_forms) come along as its compiled-in table.
#
# The static library's link libraries carry over, a faxbridge static library replaced by its
# module, so the import table lists the modules a module requires from the nearest to the
# farthest (faxbridge: vclx40, then vcl40). The GNU linker orders an import table by the paths
# of the import libraries, so each module's import library goes to <build>/package/imports/<n>,
# n counting down from 99 as modules are added: a module is added after those it requires, so
# its import library sorts before theirs.
#
# Every module exports all its external symbols (--export-all-symbols), data included: code in
# another module reaches a type info or a class info through mingw's auto-import (the C
# runtime's start-up frame fixes the addresses as the module loads), so each is still defined
# once, in the module that owns it, and compared by address. The modules share
# one C++ runtime (libstdc++-6.dll, libgcc_s_dw2-1.dll, libwinpthread-1.dll, copied beside
# them), so an exception thrown in one module is caught in another and memory allocated in one
# is freed in another. They are written to <build>/package, with the runtime.
set(FAXBRIDGE_MODULE_DIR "${PROJECT_BINARY_DIR}/package")
# The package is a 32-bit module: a 64-bit Windows build makes the static libraries only.
if(WIN32 AND CMAKE_SIZEOF_VOID_P EQUAL 4)
  set(FAXBRIDGE_PACKAGE_MODULES ON)
else()
  set(FAXBRIDGE_PACKAGE_MODULES OFF)
endif()

function(faxbridge_add_module module)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "FROM;NAME" "SOURCES")
  if(NOT FAXBRIDGE_PACKAGE_MODULES)
    return()
  endif()
  if(NOT arg_NAME)
    set(arg_NAME ${module})
  endif()
  set_property(GLOBAL PROPERTY FAXBRIDGE_MODULE_OF_${arg_FROM} ${module})
  get_property(count GLOBAL PROPERTY FAXBRIDGE_MODULE_COUNT)
  if(NOT count)
    set(count 0)
  endif()
  math(EXPR rank "99 - ${count}")
  math(EXPR count "${count} + 1")
  set_property(GLOBAL PROPERTY FAXBRIDGE_MODULE_COUNT ${count})
  add_library(${module} SHARED ${arg_SOURCES})
  cmake_language(EVAL CODE
    "cmake_language(DEFER CALL _faxbridge_fill_module [[${module}]] [[${arg_FROM}]] [[${arg_NAME}]] ${rank})")
endfunction()

function(_faxbridge_fill_module module from name rank)
  get_target_property(sources ${from} SOURCES)
  get_target_property(dir ${from} SOURCE_DIR)
  set(absolute "")
  foreach(source IN LISTS sources)
    if(source MATCHES "^\\$<" OR IS_ABSOLUTE "${source}")
      list(APPEND absolute "${source}")
    else()
      list(APPEND absolute "${dir}/${source}")
    endif()
  endforeach()
  target_sources(${module} PRIVATE ${absolute})

  foreach(property INCLUDE_DIRECTORIES COMPILE_DEFINITIONS COMPILE_OPTIONS COMPILE_FEATURES)
    get_target_property(value ${from} ${property})
    if(value)
      set_property(TARGET ${module} APPEND PROPERTY ${property} ${value})
    endif()
    get_target_property(value ${from} INTERFACE_${property})
    if(value)
      set_property(TARGET ${module} APPEND PROPERTY INTERFACE_${property} ${value})
    endif()
  endforeach()

  get_target_property(links ${from} LINK_LIBRARIES)
  set(mapped "")
  foreach(link IN LISTS links)
    if(TARGET ${link})
      get_target_property(aliased ${link} ALIASED_TARGET)
      if(aliased)
        set(link ${aliased})
      endif()
      get_property(replacement GLOBAL PROPERTY FAXBRIDGE_MODULE_OF_${link})
      if(replacement)
        set(link ${replacement})
      endif()
    endif()
    list(APPEND mapped ${link})
  endforeach()
  target_link_libraries(${module} PUBLIC ${mapped})

  set_target_properties(${module} PROPERTIES
    PREFIX ""
    OUTPUT_NAME ${name}
    RUNTIME_OUTPUT_DIRECTORY "${FAXBRIDGE_MODULE_DIR}"
    ARCHIVE_OUTPUT_DIRECTORY "${FAXBRIDGE_MODULE_DIR}/imports/${rank}")
  target_link_options(${module} PRIVATE -shared-libgcc -Wl,--export-all-symbols)
  faxbridge_copy_runtime(${module})
endfunction()

# The paths of the shared C++ runtime the modules use, in <variable>.
function(faxbridge_module_runtime variable)
  set(runtime "")
  foreach(dll libstdc++-6.dll libgcc_s_dw2-1.dll libwinpthread-1.dll)
    execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${dll}
                    OUTPUT_VARIABLE path OUTPUT_STRIP_TRAILING_WHITESPACE)
    if(NOT IS_ABSOLUTE "${path}" OR NOT EXISTS "${path}")
      message(FATAL_ERROR "faxbridge: the C++ runtime ${dll} was not found")
    endif()
    list(APPEND runtime "${path}")
  endforeach()
  set(${variable} "${runtime}" PARENT_SCOPE)
endfunction()

# Copies the shared C++ runtime beside the modules once <target> is built.
function(faxbridge_copy_runtime target)
  faxbridge_module_runtime(runtime)
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${runtime} "${FAXBRIDGE_MODULE_DIR}"
    VERBATIM)
endfunction()
