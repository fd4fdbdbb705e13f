# zauam6.dll: the exports of the .def file, the DllMain, a version resource; its debug
# information in zauam6.dll.debug beside it (the DLL points to it by a debug link); and beside
# the GNU import library (libzauam6.dll.a) one for MSVC (zauam6.lib), made from the same .def.
target_sources(zauam6 PRIVATE src/platform/zauam6.def src/platform/dll_main.cpp src/platform/zauam6.rc)
target_include_directories(zauam6 PRIVATE ${ZAU_GENERATED_INCLUDE})
set_target_properties(zauam6 PROPERTIES PREFIX "")

find_program(ZAU_DLLTOOL NAMES llvm-dlltool llvm-dlltool-14 ${ZAU_MINGW_TRIPLE}-dlltool REQUIRED)
set(ZAU_MSVC_IMPORT_LIBRARY ${CMAKE_BINARY_DIR}/zauam6.lib)
add_custom_command(TARGET zauam6 POST_BUILD
    COMMAND ${CMAKE_OBJCOPY} --only-keep-debug $<TARGET_FILE_NAME:zauam6> $<TARGET_FILE_NAME:zauam6>.debug
    COMMAND ${CMAKE_OBJCOPY} --strip-debug --add-gnu-debuglink=$<TARGET_FILE_NAME:zauam6>.debug $<TARGET_FILE_NAME:zauam6>
    WORKING_DIRECTORY $<TARGET_FILE_DIR:zauam6>
    VERBATIM)
add_custom_command(OUTPUT ${ZAU_MSVC_IMPORT_LIBRARY}
    COMMAND ${ZAU_DLLTOOL} -m i386 -d ${CMAKE_CURRENT_SOURCE_DIR}/src/platform/zauam6.def -l ${ZAU_MSVC_IMPORT_LIBRARY}
    DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/src/platform/zauam6.def
    VERBATIM)
add_custom_target(zauam6_msvc_import_library ALL DEPENDS ${ZAU_MSVC_IMPORT_LIBRARY})
