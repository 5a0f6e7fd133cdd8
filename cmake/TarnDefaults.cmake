# Compiler settings shared by every target of ours.
if(TARN_SANITIZE)
    add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    add_link_options(-fsanitize=address,undefined)
endif()

# The fuzzing build: every target of ours carries libFuzzer's coverage instrumentation and
# AddressSanitizer and UndefinedBehaviorSanitizer (any undefined behaviour aborts); the fuzz
# targets link libFuzzer itself.
if(TARN_FUZZ)
    if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
        message(FATAL_ERROR "TARN_FUZZ needs clang: configure with CC=clang-14 CXX=clang++-14")
    endif()
    add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all
                        -fno-omit-frame-pointer)
    add_link_options(-fsanitize=address,undefined)
endif()

# tarn_target_defaults(<target>): warnings (as errors in CI) for our own code.
function(tarn_target_defaults target)
    if(MSVC)
        target_compile_options(${target} PRIVATE /W4)
        if(TARN_WERROR)
            target_compile_options(${target} PRIVATE /WX)
        endif()
        return()
    endif()
    target_compile_options(${target} PRIVATE -Wall -Wextra)
    if(WIN32)
        # <windows.h> lean (as the XML libraries include it) and without min/max macros.
        target_compile_definitions(${target} PRIVATE WIN32_LEAN_AND_MEAN NOMINMAX)
    endif()
    if(TARN_WERROR)
        target_compile_options(${target} PRIVATE -Werror)
    endif()
    if(TARN_SANITIZE AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
        # GCC 12's flow analysis under -fsanitize reports uninitialised members inside
        # libstdc++ (std::regex, std::function) that are not there.
        target_compile_options(${target} PRIVATE -Wno-maybe-uninitialized)
    endif()
endfunction()

# tarn_library(<name> <STATIC|INTERFACE> [sources...]): one layer's library with the defaults.
function(tarn_library name kind)
    add_library(${name} ${kind} ${ARGN})
    if(NOT kind STREQUAL "INTERFACE")
        tarn_target_defaults(${name})
    endif()
endfunction()
