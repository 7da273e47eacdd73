# The API reference: the docs target runs Doxygen (docs/Doxyfile.in) over the public headers
# and the README with the pages it links to, and fails when Doxygen warns (an undocumented public
# declaration, a README link that resolves nowhere) or a link of the HTML names no file.
# With FAXBRIDGE_BUILD_DOCS it is part of the build and installed under share/doc/faxbridge/html.
option(FAXBRIDGE_BUILD_DOCS "Build the API reference with every build, and install it" OFF)
find_program(FAXBRIDGE_DOXYGEN doxygen)
find_program(FAXBRIDGE_PYTHON python3)
if(NOT FAXBRIDGE_DOXYGEN OR NOT FAXBRIDGE_PYTHON)
  if(FAXBRIDGE_BUILD_DOCS)
    message(FATAL_ERROR "The API reference needs doxygen and python3 (scripts/setup.sh)")
  endif()
  return()
endif()

set(FAXBRIDGE_DOCS_DIR "${PROJECT_BINARY_DIR}/docs")
set(headers)
# The layers' public headers: those installed, and the HylaFAX client and the delivery.
foreach(layer IN ITEMS vcl vclx faxbridge winfax winfaxsim hylafax delivery)
  if(IS_DIRECTORY "${PROJECT_SOURCE_DIR}/${layer}/include")
    list(APPEND headers "${PROJECT_SOURCE_DIR}/${layer}/include")
  endif()
endforeach()
list(APPEND headers "${FAXBRIDGE_GENERATED_INCLUDE}")
list(JOIN headers " " FAXBRIDGE_DOCS_STRIP)
# The README is the main page; the pages it links to are pages of the reference too.
set(pages README.md BENCHMARKS.md CONTRIBUTING.md CHANGELOG.md vcl/src/form/README.md)
list(TRANSFORM pages PREPEND "${PROJECT_SOURCE_DIR}/")
list(JOIN pages " " FAXBRIDGE_DOCS_PAGES)
set(FAXBRIDGE_DOCS_INPUT "${FAXBRIDGE_DOCS_PAGES} ${FAXBRIDGE_DOCS_STRIP}")
# The repository's files the README links to that are no page: copied beside the HTML.
set(FAXBRIDGE_DOCS_LINKED examples LICENSE)
configure_file("${PROJECT_SOURCE_DIR}/docs/Doxyfile.in" "${FAXBRIDGE_DOCS_DIR}/Doxyfile" @ONLY)

set(all)
if(FAXBRIDGE_BUILD_DOCS)
  set(all ALL)
endif()
add_custom_target(docs ${all}
  COMMAND ${CMAKE_COMMAND} -DDOXYGEN=${FAXBRIDGE_DOXYGEN} -DPYTHON=${FAXBRIDGE_PYTHON}
          -DDOCS=${FAXBRIDGE_DOCS_DIR}
          "-DHEADERS=${headers}" -DSOURCE=${PROJECT_SOURCE_DIR}
          "-DLINKED=${FAXBRIDGE_DOCS_LINKED}" -P ${PROJECT_SOURCE_DIR}/cmake/FaxbridgeRunDoxygen.cmake
  COMMENT "Writing the API reference (${FAXBRIDGE_DOCS_DIR}/html)"
  VERBATIM)
if(FAXBRIDGE_BUILD_DOCS AND FAXBRIDGE_INSTALL)
  include(GNUInstallDirs)
  install(DIRECTORY "${FAXBRIDGE_DOCS_DIR}/html" DESTINATION ${CMAKE_INSTALL_DOCDIR})
endif()
