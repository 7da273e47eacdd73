include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

install(TARGETS faxbridge_vcl faxbridge_vclx faxbridge faxbridge_winfax faxbridge_winfaxsim
                faxbridge_hylafax
                faxbridge_delivery
  EXPORT faxbridgeTargets
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
  INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
# The public headers only (include/; private/ is never installed), and the Windows back end's
# only on Windows.
if(WIN32)
  set(faxbridge_header_excludes)
else()
  set(faxbridge_header_excludes PATTERN win32 EXCLUDE)
endif()
install(DIRECTORY "${PROJECT_SOURCE_DIR}/vcl/include/" "${PROJECT_SOURCE_DIR}/vclx/include/"
                  "${PROJECT_SOURCE_DIR}/faxbridge/include/"
                  "${PROJECT_SOURCE_DIR}/winfax/include/" "${PROJECT_SOURCE_DIR}/winfaxsim/include/"
                  "${FAXBRIDGE_GENERATED_INCLUDE}/"
                  "${PROJECT_SOURCE_DIR}/hylafax/include/" "${PROJECT_SOURCE_DIR}/delivery/include/"
  DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}
  FILES_MATCHING PATTERN "*.h" ${faxbridge_header_excludes})
install(EXPORT faxbridgeTargets
  NAMESPACE faxbridge::
  DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/faxbridge)

configure_package_config_file("${CMAKE_CURRENT_LIST_DIR}/faxbridgeConfig.cmake.in"
  "${PROJECT_BINARY_DIR}/faxbridgeConfig.cmake"
  INSTALL_DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/faxbridge)
write_basic_package_version_file("${PROJECT_BINARY_DIR}/faxbridgeConfigVersion.cmake"
  COMPATIBILITY SameMajorVersion)
install(FILES "${PROJECT_BINARY_DIR}/faxbridgeConfig.cmake"
              "${PROJECT_BINARY_DIR}/faxbridgeConfigVersion.cmake"
  DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/faxbridge)

# pkg-config: a file for each library, named after its target, saying what the target's own
# link libraries say (its static libraries by their .pc files, the system's libraries itself):
# faxbridge.pc (the component), faxbridge-vclx.pc and faxbridge-vcl.pc (the layers under it),
# faxbridge-winfax.pc (WinFax's protocol served), faxbridge-winfaxsim.pc (the stand-in for a
# host's tests), faxbridge-hylafax.pc (the fax server's client) and faxbridge-delivery.pc (jobs
# delivered to it), relocatable.
# Threads::Threads is the compiler's -pthread in a .pc file, on every platform (mingw-w64's g++
# takes it too).
if(WIN32)
  set(FAXBRIDGE_PC_VCL_LIBS
    "-luser32 -lgdi32 -lcomdlg32 -ladvapi32 -lole32 -loleaut32 -luuid -loleacc")
  set(FAXBRIDGE_PC_USER_LIBS "-luser32")
  set(FAXBRIDGE_PC_SOCKET_LIBS "-lws2_32")
else()
  set(FAXBRIDGE_PC_VCL_LIBS "")
  set(FAXBRIDGE_PC_USER_LIBS "")
  set(FAXBRIDGE_PC_SOCKET_LIBS "")
endif()
set(FAXBRIDGE_PC_THREAD_LIBS "-pthread")
foreach(pc IN ITEMS faxbridge-vcl faxbridge-vclx faxbridge faxbridge-winfax faxbridge-winfaxsim
                    faxbridge-hylafax faxbridge-delivery)
  configure_file("${CMAKE_CURRENT_LIST_DIR}/${pc}.pc.in" "${PROJECT_BINARY_DIR}/pkgconfig/${pc}.pc"
    @ONLY)
  install(FILES "${PROJECT_BINARY_DIR}/pkgconfig/${pc}.pc"
    DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
endforeach()
