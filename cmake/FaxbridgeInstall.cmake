include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

install(TARGETS faxbridge_vcl faxbridge_vclx faxbridge faxbridge_winfaxsim faxbridge_hylafax
                faxbridge_delivery
  EXPORT faxbridgeTargets
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
  INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(DIRECTORY "${PROJECT_SOURCE_DIR}/vcl/include/" "${PROJECT_SOURCE_DIR}/vclx/include/"
                  "${PROJECT_SOURCE_DIR}/faxbridge/include/"
                  "${PROJECT_SOURCE_DIR}/winfaxsim/include/"
                  "${PROJECT_SOURCE_DIR}/hylafax/include/" "${PROJECT_SOURCE_DIR}/delivery/include/"
  DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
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
