# zau_soname(<pkg-config prefix> <library name> <variable>): the soname (libNAME.so.N) of the
# library that pkg_check_modules found under the prefix, for the libraries that are loaded on
# first use rather than linked.
function(zau_soname module name variable)
    list(GET ${module}_LINK_LIBRARIES 0 library)
    file(REAL_PATH ${library} library)
    get_filename_component(file ${library} NAME)
    string(REGEX MATCH "^lib${name}\\.so\\.[0-9]+" soname ${file})
    if(NOT soname)
        message(FATAL_ERROR "cannot tell the soname of lib${name} from ${library}")
    endif()
    set(${variable} ${soname} PARENT_SCOPE)
endfunction()
