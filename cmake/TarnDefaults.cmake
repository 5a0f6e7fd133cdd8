# Compiler settings shared by every target of ours.
if(TARN_SANITIZE)
    add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    add_link_options(-fsanitize=address,undefined)
endif()

# tarn_target_defaults(<target>): warnings (as errors in CI) for our own code.
function(tarn_target_defaults target)
    target_compile_options(${target} PRIVATE -Wall -Wextra)
    if(TARN_WERROR)
        target_compile_options(${target} PRIVATE -Werror)
    endif()
    if(TARN_SANITIZE AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
        # GCC 12's flow analysis under -fsanitize reports uninitialised members inside
        # libstdc++ (std::regex, std::function) that are not there.
        target_compile_options(${target} PRIVATE -Wno-maybe-uninitialized)
    endif()
endfunction()

# tarn_sources(<var> <dir>...): the .cpp files of the given folders, found at configure time.
function(tarn_sources var)
    set(files)
    foreach(dir ${ARGN})
        file(GLOB found CONFIGURE_DEPENDS ${dir}/*.cpp)
        list(APPEND files ${found})
    endforeach()
    set(${var} ${files} PARENT_SCOPE)
endfunction()
