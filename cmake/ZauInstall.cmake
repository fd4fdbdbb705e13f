# Installation: the headers; libzauam6.so.1 (and its development link) or zauam6.dll with its
# import libraries; libzauam6.a and libzausource.a; the container module in <libdir>/zauam6;
# zaudec (tools/zaudec); the licence when the tree has one; pkg-config files zauam6.pc and
# zausource.pc; and the CMake package zauam6 (find_package(zauam6 CONFIG): zauam6::zauam6,
# zauam6::zauam6_static, zauam6::zausource). Everything is found relative to the prefix, so an
# installation may be moved.
include(CMakePackageConfigHelpers)

set(ZAU_CMAKE_PACKAGE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/zauam6)
set(ZAU_PKGCONFIG_DIR ${CMAKE_INSTALL_LIBDIR}/pkgconfig)

install(FILES include/zauam6.h include/zausource.h DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(TARGETS zauam6 zauam6_static zausource EXPORT zauam6-targets
    RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
    LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
    ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR})
if(TARGET zausource_container)
    install(TARGETS zausource_container LIBRARY DESTINATION ${ZAU_MODULE_INSTALL_DIR})
endif()
if(TARGET zausource_tags)
    install(TARGETS zausource_tags LIBRARY DESTINATION ${ZAU_MODULE_INSTALL_DIR})
endif()
if(WIN32)
    install(FILES $<TARGET_FILE:zauam6>.debug DESTINATION ${CMAKE_INSTALL_BINDIR})
    install(FILES ${ZAU_MSVC_IMPORT_LIBRARY} DESTINATION ${CMAKE_INSTALL_LIBDIR})
endif()

file(GLOB ZAU_LICENCE_FILES ${CMAKE_CURRENT_SOURCE_DIR}/LICENSE* ${CMAKE_CURRENT_SOURCE_DIR}/LICENCE*
     ${CMAKE_CURRENT_SOURCE_DIR}/COPYING*)
if(ZAU_LICENCE_FILES)
    install(FILES ${ZAU_LICENCE_FILES} DESTINATION ${CMAKE_INSTALL_DOCDIR})
endif()

# CMake package.
install(EXPORT zauam6-targets NAMESPACE zauam6:: DESTINATION ${ZAU_CMAKE_PACKAGE_DIR})
configure_package_config_file(cmake/zauam6-config.cmake.in ${CMAKE_BINARY_DIR}/zauam6-config.cmake
    INSTALL_DESTINATION ${ZAU_CMAKE_PACKAGE_DIR})
write_basic_package_version_file(${CMAKE_BINARY_DIR}/zauam6-config-version.cmake COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_BINARY_DIR}/zauam6-config.cmake ${CMAKE_BINARY_DIR}/zauam6-config-version.cmake
    DESTINATION ${ZAU_CMAKE_PACKAGE_DIR})

# pkg-config files. The prefix is the pkg-config folder's ancestor. libzauam6 is C++ inside,
# so a static link names the C++ runtime and the maths and thread libraries (Libs.private);
# libzausource exists only as an archive, so its own needs are always named (Libs).
file(RELATIVE_PATH ZAU_PKGCONFIG_TO_PREFIX ${CMAKE_INSTALL_FULL_LIBDIR}/pkgconfig ${CMAKE_INSTALL_PREFIX})
string(REGEX REPLACE "/$" "" ZAU_PKGCONFIG_TO_PREFIX "${ZAU_PKGCONFIG_TO_PREFIX}")
file(RELATIVE_PATH ZAU_PKGCONFIG_LIBDIR ${CMAKE_INSTALL_PREFIX} ${CMAKE_INSTALL_FULL_LIBDIR})
file(RELATIVE_PATH ZAU_PKGCONFIG_INCLUDEDIR ${CMAKE_INSTALL_PREFIX} ${CMAKE_INSTALL_FULL_INCLUDEDIR})
set(ZAU_PKGCONFIG_CXX_RUNTIME "-lstdc++ -lm")
if(NOT WIN32)
    string(APPEND ZAU_PKGCONFIG_CXX_RUNTIME " -pthread")
endif()
set(ZAU_PKGCONFIG_SOURCE_LIBS "${ZAU_PKGCONFIG_CXX_RUNTIME}")
foreach(library ${CMAKE_DL_LIBS})
    string(APPEND ZAU_PKGCONFIG_SOURCE_LIBS " -l${library}")
endforeach()
foreach(name zauam6 zausource)
    configure_file(cmake/${name}.pc.in ${CMAKE_BINARY_DIR}/${name}.pc @ONLY)
    install(FILES ${CMAKE_BINARY_DIR}/${name}.pc DESTINATION ${ZAU_PKGCONFIG_DIR})
endforeach()
