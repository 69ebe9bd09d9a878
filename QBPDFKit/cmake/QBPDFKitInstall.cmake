# What `cmake --install` puts in for the engine: the public headers, the versioned library, its
# private folder (modules and redraw helper, found relative to the library), a CMake package
# (QBPDFKit::QBPDFKit) and a pkg-config file. Included from QBPDFKit/CMakeLists.txt.
include(CMakePackageConfigHelpers)

set(QBPDFKIT_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/QBPDFKit)

install(TARGETS QBPDFKit EXPORT QBPDFKitTargets LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR})
# The whole folder, so that headers added or moved later are installed without an edit here.
install(DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/include/QBPDFKit DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}
  FILES_MATCHING PATTERN "*.h")
install(TARGETS QBPDFKitRenderer QBPDFKitAudio QBPDFKitKeychain qbpdfkit-redraw
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}/${QBPDFKIT_PRIVATE_FOLDER}
  RUNTIME DESTINATION ${CMAKE_INSTALL_LIBDIR}/${QBPDFKIT_PRIVATE_FOLDER})

install(EXPORT QBPDFKitTargets NAMESPACE QBPDFKit:: DESTINATION ${QBPDFKIT_CMAKE_DIR})
configure_package_config_file(${CMAKE_CURRENT_SOURCE_DIR}/cmake/QBPDFKitConfig.cmake.in
  ${CMAKE_CURRENT_BINARY_DIR}/QBPDFKitConfig.cmake INSTALL_DESTINATION ${QBPDFKIT_CMAKE_DIR})
write_basic_package_version_file(${CMAKE_CURRENT_BINARY_DIR}/QBPDFKitConfigVersion.cmake
  VERSION ${PROJECT_VERSION} COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/QBPDFKitConfig.cmake ${CMAKE_CURRENT_BINARY_DIR}/QBPDFKitConfigVersion.cmake
  DESTINATION ${QBPDFKIT_CMAKE_DIR})

# The pkg-config file names its folders relative to its own, so the installed tree may move
# (and `cmake --install --prefix` may choose another prefix than the configured one).
set(QBPDFKIT_PKGCONFIG_DIR ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
file(RELATIVE_PATH QBPDFKIT_PKGCONFIG_TO_PREFIX /prefix/${QBPDFKIT_PKGCONFIG_DIR} /prefix)
string(REGEX REPLACE "/$" "" QBPDFKIT_PKGCONFIG_TO_PREFIX "${QBPDFKIT_PKGCONFIG_TO_PREFIX}")
configure_file(${CMAKE_CURRENT_SOURCE_DIR}/cmake/qbpdfkit.pc.in ${CMAKE_CURRENT_BINARY_DIR}/qbpdfkit.pc @ONLY)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/qbpdfkit.pc DESTINATION ${QBPDFKIT_PKGCONFIG_DIR})
