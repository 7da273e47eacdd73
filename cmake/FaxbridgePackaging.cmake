# The release packages (CPack): what they hold beside the libraries, headers and CMake package
# files of FaxbridgeInstall.cmake, and their form: a zip for each Windows bitness
# (faxbridge-<version>-win32.zip, -win64.zip), a tarball for Linux (-linux-<processor>.tar.gz).
#
#   bin/                    the faxbridge command; on Windows also winfaxsim.exe
#   package/                32-bit Windows: the package modules faxbridge.dll, vclx40.dll,
#                           vcl40.dll and their C++ runtime; imports/: their import libraries
#   lib/pkgconfig/          a .pc file for each library: faxbridge.pc, faxbridge-vclx.pc,
#                           faxbridge-vcl.pc, faxbridge-winfax.pc, faxbridge-winfaxsim.pc,
#                           faxbridge-hylafax.pc, faxbridge-delivery.pc (FaxbridgeInstall.cmake)
#   share/man/man1/         the command's manual pages (apps/CMakeLists.txt)
#   share/bash-completion/completions/faxbridge
#                           the command's bash completion (Linux)
#   share/doc/faxbridge/    README.md, CHANGELOG.md, LICENSE; html/: the API reference
#                           (FAXBRIDGE_BUILD_DOCS, FaxbridgeDocs.cmake)
if(TARGET faxbridge-cli)
  install(TARGETS faxbridge-cli RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  if(NOT WIN32)
    install(FILES "${PROJECT_SOURCE_DIR}/apps/faxbridge/completion/faxbridge.bash"
      DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions RENAME faxbridge)
  endif()
endif()
if(TARGET winfaxsim)
  install(TARGETS winfaxsim RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()
if(FAXBRIDGE_PACKAGE_MODULES)
  install(TARGETS vcl40 vclx40 faxbridge_package
    RUNTIME DESTINATION package
    ARCHIVE DESTINATION package/imports)
  faxbridge_module_runtime(runtime)
  install(FILES ${runtime} DESTINATION package)
  # The packages carry stripped programs and modules (CPACK_STRIP_FILES), the runtime too.
  foreach(dll IN LISTS runtime)
    cmake_path(GET dll FILENAME name)
    install(CODE "if(CMAKE_INSTALL_DO_STRIP)
  execute_process(COMMAND \"${CMAKE_STRIP}\" --strip-unneeded
    \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/package/${name}\" COMMAND_ERROR_IS_FATAL ANY)
endif()")
  endforeach()
endif()
install(FILES "${PROJECT_SOURCE_DIR}/README.md" "${PROJECT_SOURCE_DIR}/CHANGELOG.md"
              "${PROJECT_SOURCE_DIR}/LICENSE"
  DESTINATION ${CMAKE_INSTALL_DOCDIR})

if(WIN32)
  if(CMAKE_SIZEOF_VOID_P EQUAL 8)
    set(system win64)
  else()
    set(system win32)
  endif()
  set(CPACK_GENERATOR ZIP)
else()
  string(TOLOWER "${CMAKE_SYSTEM_NAME}-${CMAKE_SYSTEM_PROCESSOR}" system)
  set(CPACK_GENERATOR TGZ)
endif()
set(CPACK_PACKAGE_NAME faxbridge)
set(CPACK_PACKAGE_VENDOR "the faxbridge developers")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "A component library handing fax jobs to WinFax over DDE")
set(CPACK_RESOURCE_FILE_LICENSE "${PROJECT_SOURCE_DIR}/LICENSE")
set(CPACK_PACKAGE_FILE_NAME faxbridge-${PROJECT_VERSION}-${system})
set(CPACK_PACKAGE_DIRECTORY "${PROJECT_BINARY_DIR}/packages")
set(CPACK_STRIP_FILES ON)
set(CPACK_SOURCE_GENERATOR "")
include(CPack)
