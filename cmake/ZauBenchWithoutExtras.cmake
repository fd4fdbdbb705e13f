# The benchmark in a build without the native extras (the i386 and Windows bench presets name
# this file as CMAKE_PROJECT_zauam6_INCLUDE, read right after project()): bench/CMakeLists.txt
# is read once the top directory has defined the libraries, where a build with the extras adds
# it as a subdirectory (which a deferred call may not do).
if(NOT ZAU_NATIVE_EXTRAS)
    cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL include ${CMAKE_SOURCE_DIR}/bench/CMakeLists.txt)
endif()
