# Warnings and sanitizers apply to every target of the project.
add_compile_options(-Wall -Wextra -Wpedantic)
# Warnings fail the plain build. Sanitizer builds only report them: GCC's flow
# analysis sees false uninitialised values through the sanitizers' checks.
if(TARN_WERROR AND TARN_SANITIZE STREQUAL "")
    add_compile_options(-Werror)
endif()
if(NOT TARN_SANITIZE STREQUAL "")
    add_compile_options(-Wno-maybe-uninitialized)
endif()

if(TARN_SANITIZE STREQUAL "address")
    add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    add_link_options(-fsanitize=address,undefined)
elseif(TARN_SANITIZE STREQUAL "thread")
    add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
    add_link_options(-fsanitize=thread)
elseif(NOT TARN_SANITIZE STREQUAL "")
    message(FATAL_ERROR "Unknown TARN_SANITIZE value '${TARN_SANITIZE}'")
endif()
