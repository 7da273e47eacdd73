# Writes the manual pages of the faxbridge command with help2man, one for the command and one for
# each subcommand at every level (faxbridge-form-show.1), from the program's own --help: the
# subcommands are read from the SUBCOMMANDS section of each --help, so a new one gets its page.
# faxbridge(1) also takes the sections of INCLUDE (a help2man include file: exit status,
# environment, files, examples); a page whose help speaks of HylaFAX points to its own clients.
#   cmake -DPROGRAM=<faxbridge> -DHELP2MAN=<help2man> -DVERSION=<x.y.z> -DOUT=<folder>
#         -DINCLUDE=<faxbridge.h2m> -P FaxbridgeManPages.cmake
foreach(var PROGRAM HELP2MAN VERSION OUT INCLUDE)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "FaxbridgeManPages.cmake: ${var} is not set")
  endif()
endforeach()

# The lines of `program WORDS... --help`; a failure is an error naming the command.
function(faxbridge_help out)
  execute_process(COMMAND "${PROGRAM}" ${ARGN} --help
    OUTPUT_VARIABLE text ERROR_VARIABLE err RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    list(JOIN ARGN " " words)
    message(FATAL_ERROR "faxbridge ${words} --help failed (${rc}): ${err}")
  endif()
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

# The subcommands a help text lists as "name  description" lines under "Subcommands:", as
# two lists (a semicolon in a description becomes a comma).
function(faxbridge_subcommands text names descriptions)
  string(REPLACE ";" "," text "${text}")
  string(REPLACE "\n" ";" lines "${text}")
  set(in_section FALSE)
  set(found_names)
  set(found_descriptions)
  foreach(line IN LISTS lines)
    if(line MATCHES "^(SUBCOMMANDS|Subcommands):")
      set(in_section TRUE)
    elseif(in_section AND line MATCHES "^  ([a-z][a-z0-9-]*)( +(.*))?$")
      list(APPEND found_names "${CMAKE_MATCH_1}")
      string(STRIP "${CMAKE_MATCH_3}" description)
      list(APPEND found_descriptions "${description}")
    elseif(in_section AND NOT line MATCHES "^ ")
      set(in_section FALSE)
    endif()
  endforeach()
  set(${names} "${found_names}" PARENT_SCOPE)
  set(${descriptions} "${found_descriptions}" PARENT_SCOPE)
endfunction()

file(REMOVE_RECURSE "${OUT}")
file(MAKE_DIRECTORY "${OUT}/run")
set(pages)

# Writes the page of `faxbridge WORDS...` and those of its subcommands.
function(faxbridge_page description)
  set(words ${ARGN})
  list(JOIN words "-" suffix)
  set(name faxbridge)
  if(words)
    string(PREPEND suffix "-")
    set(name "faxbridge${suffix}")
  endif()
  faxbridge_help(text ${words})
  faxbridge_subcommands("${text}" sub_names sub_descriptions)

  # help2man runs a program of the page's name that answers --help.
  set(runner "${OUT}/run/${name}")
  set(command)
  foreach(part IN LISTS PROGRAM words)
    string(APPEND command " '${part}'")
  endforeach()
  file(WRITE "${runner}" "#!/bin/sh\nexec${command} \"$@\"\n")
  file(CHMOD "${runner}" PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)

  set(see_also)
  foreach(sub IN LISTS sub_names)
    list(APPEND see_also "\\fB${name}-${sub}\\fR(1)")
  endforeach()
  if(words)
    list(PREPEND see_also "\\fBfaxbridge\\fR(1)")
  endif()
  if(NOT words OR text MATCHES "HylaFAX")
    list(APPEND see_also "\\fBsendfax\\fR(1)" "\\fBfaxstat\\fR(1)")
  endif()
  list(JOIN see_also ",\n" see_also)
  set(sections "")
  if(NOT words)
    file(READ "${INCLUDE}" sections)
  endif()
  file(WRITE "${OUT}/run/${name}.h2m" "${sections}\n[SEE ALSO]\n${see_also}\n")

  execute_process(COMMAND "${HELP2MAN}" --no-info --no-discard-stderr
      "--version-string=${VERSION}" "--name=${description}" "--include=${OUT}/run/${name}.h2m"
      "--output=${OUT}/${name}.1" "${runner}"
    ERROR_VARIABLE err RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "help2man failed for ${name}: ${err}")
  endif()

  list(LENGTH sub_names count)
  if(count GREATER 0)
    math(EXPR last "${count} - 1")
    foreach(i RANGE ${last})
      list(GET sub_names ${i} sub)
      list(GET sub_descriptions ${i} sub_description)
      faxbridge_page("${sub_description}" ${words} ${sub})
    endforeach()
  endif()
endfunction()

faxbridge_page("hand fax jobs to WinFax over DDE or to a HylaFAX fax server")
file(REMOVE_RECURSE "${OUT}/run")
