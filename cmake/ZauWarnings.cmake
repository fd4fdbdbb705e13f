# Warnings are errors everywhere; the decoder additionally gets the flags that keep its output
# identical on every build (no fused multiply-add, SSE arithmetic on 32-bit x86).
add_compile_options(-Wall -Wextra -Werror)

function(zau_decoder_flags target)
    target_compile_options(${target} PRIVATE -ffp-contract=off)
    if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(i.86|x86)$" OR CMAKE_SIZEOF_VOID_P EQUAL 4)
        target_compile_options(${target} PRIVATE -msse2 -mfpmath=sse)
    endif()
endfunction()
