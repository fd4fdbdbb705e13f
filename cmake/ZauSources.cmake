# zausource: AudioSource implementations for hosts. The memory and file sources need nothing
# but the standard library; reading the contents of tags needs TagLib (native builds only). The
# container source (libavformat) is a module of its own, zausource_container.so, that zausource
# loads when an input needs it: so neither zausource nor its programs link libavformat, and
# reading elementary streams never loads it.
file(GLOB ZAU_SOURCE_PLAIN CONFIGURE_DEPENDS src/source/*.cpp)
list(FILTER ZAU_SOURCE_PLAIN EXCLUDE REGEX "/(container_[^/]*|module_loader|tag_reader_loader)\\.cpp$")
if(WIN32)
    list(FILTER ZAU_SOURCE_PLAIN EXCLUDE REGEX "/lazy_library\\.cpp$")
endif()
add_library(zausource_objects OBJECT ${ZAU_SOURCE_PLAIN})
target_include_directories(zausource_objects PUBLIC include PRIVATE src)
target_compile_definitions(zausource_objects PUBLIC ZAU_STATIC PRIVATE _FILE_OFFSET_BITS=64)

add_library(zausource STATIC $<TARGET_OBJECTS:zausource_objects>)
target_include_directories(zausource PUBLIC ${ZAU_PUBLIC_INCLUDES})
target_compile_definitions(zausource PUBLIC ZAU_STATIC)
target_link_libraries(zausource PUBLIC zauam6_static)

if(ZAU_NATIVE_EXTRAS)
    # The modules (container source, tag reader) lie in lib/zauam6, found relative to the
    # programs (bin/../lib/zauam6 when installed) or in the configured prefix. The build's
    # programs sit one folder below the build's top (bin for zaudec, tests, bench, fuzz), so each
    # finds the modules in the build as it would installed.
    set(ZAU_MODULE_INSTALL_DIR ${CMAKE_INSTALL_LIBDIR}/zauam6)
    file(RELATIVE_PATH ZAU_MODULE_RELATIVE_DIR ${CMAKE_INSTALL_FULL_BINDIR} ${CMAKE_INSTALL_FULL_LIBDIR}/zauam6)
    cmake_path(ABSOLUTE_PATH ZAU_MODULE_RELATIVE_DIR BASE_DIRECTORY ${ZAU_PROGRAM_BUILD_DIR} NORMALIZE
               OUTPUT_VARIABLE ZAU_MODULE_BUILD_DIR)
    target_sources(zausource_objects PRIVATE src/source/module_loader.cpp)
    target_include_directories(zausource_objects PRIVATE ${ZAU_GENERATED_INCLUDE})
    target_compile_definitions(zausource_objects PRIVATE ZAU_MODULE_RELATIVE_DIR="${ZAU_MODULE_RELATIVE_DIR}"
                               ZAU_MODULE_INSTALLED_DIR="${CMAKE_INSTALL_FULL_LIBDIR}/zauam6")
    target_link_libraries(zausource PUBLIC ${CMAKE_DL_LIBS})
    function(zau_module_properties target exports)
        target_link_options(${target} PRIVATE -Wl,--version-script=${CMAKE_CURRENT_SOURCE_DIR}/${exports} -Wl,--no-undefined)
        set_target_properties(${target} PROPERTIES
            PREFIX "" CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON
            LIBRARY_OUTPUT_DIRECTORY ${ZAU_MODULE_BUILD_DIR}
            LINK_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${exports})
    endfunction()

    find_package(PkgConfig)
    if(PkgConfig_FOUND)
        pkg_check_modules(SOXR IMPORTED_TARGET soxr)
    endif()
    # libsoxr, when present, converts the reader's tracks of another rate (and zaudec's --rate).
    # It is loaded by the first conversion (src/source/lazy_library.*): its headers only, no
    # link; the soname of the library that pkg-config found.
    if(SOXR_FOUND)
        zau_soname(SOXR soxr soxr_soname)
        target_include_directories(zausource_objects PRIVATE ${SOXR_INCLUDE_DIRS})
        target_compile_definitions(zausource_objects PRIVATE ZAU_HAVE_SOXR ZAU_SOXR_SONAME="${soxr_soname}")
        target_link_libraries(zausource PUBLIC ${CMAKE_DL_LIBS})
    endif()
    if(PkgConfig_FOUND)
        pkg_check_modules(TAGLIB IMPORTED_TARGET taglib)
    endif()
    if(TAGLIB_FOUND)
        # The tag module: TagLib's reader, loaded on the first tag read.
        file(GLOB ZAU_TAG_MODULE_SOURCES CONFIGURE_DEPENDS src/source/tags/*.cpp)
        add_library(zausource_tags MODULE ${ZAU_TAG_MODULE_SOURCES})
        target_include_directories(zausource_tags PRIVATE src include ${ZAU_GENERATED_INCLUDE})
        target_link_libraries(zausource_tags PRIVATE PkgConfig::TAGLIB)
        zau_module_properties(zausource_tags src/source/tags/exports.map)
        target_sources(zausource_objects PRIVATE src/source/tag_reader_loader.cpp)
        target_compile_definitions(zausource_objects PRIVATE ZAU_HAVE_TAG_READER
                                   ZAU_TAG_MODULE_FILE="$<TARGET_FILE_NAME:zausource_tags>")
        add_dependencies(zausource zausource_tags)
    else()
        message(STATUS "TagLib (libtag1-dev) not found: the sources name the tags they find but do not read them")
    endif()
endif()

set(ZAU_HAVE_CONTAINER_SOURCE OFF)
if(ZAU_CONTAINER_SOURCE)
    find_package(PkgConfig)
    if(PkgConfig_FOUND)
        pkg_check_modules(LIBAV IMPORTED_TARGET libavformat libavcodec libavutil)
    endif()
    if(NOT LIBAV_FOUND)
        message(FATAL_ERROR "The container source needs libavformat, libavcodec and libavutil (Debian: "
            "libavformat-dev libavcodec-dev libavutil-dev) and pkg-config. Install them, or configure with "
            "-DZAU_CONTAINER_SOURCE=OFF to build without container support.")
    endif()

    # The module: the container source over the plain sources' objects that it uses.
    add_library(zausource_plain STATIC)
    target_link_libraries(zausource_plain PUBLIC zausource_objects zauam6_static)
    file(GLOB ZAU_CONTAINER_MODULE_SOURCES CONFIGURE_DEPENDS src/source/container/*.cpp)
    add_library(zausource_container MODULE ${ZAU_CONTAINER_MODULE_SOURCES})
    target_include_directories(zausource_container PRIVATE src ${ZAU_GENERATED_INCLUDE})
    target_link_libraries(zausource_container PRIVATE zausource_plain PkgConfig::LIBAV)
    zau_module_properties(zausource_container src/source/container/exports.map)

    target_sources(zausource PRIVATE src/source/container_source.cpp)
    target_include_directories(zausource PRIVATE src ${ZAU_GENERATED_INCLUDE})
    target_compile_definitions(zausource_objects PUBLIC ZAU_HAVE_CONTAINER_SOURCE)
    target_compile_definitions(zausource
        PUBLIC $<BUILD_INTERFACE:ZAU_HAVE_CONTAINER_SOURCE>
        PRIVATE ZAU_CONTAINER_MODULE_FILE="$<TARGET_FILE_NAME:zausource_container>")
    # Programs of the build that read containers through zausource need the module built.
    add_dependencies(zausource zausource_container)
    set(ZAU_HAVE_CONTAINER_SOURCE ON)
endif()
