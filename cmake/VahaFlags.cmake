# One interface target carries the flags every target of the project builds with.
add_library(vaha_flags INTERFACE)
target_compile_definitions(vaha_flags INTERFACE
    QT_NO_NARROWING_CONVERSIONS_IN_CONNECT
    QT_NO_KEYWORDS)
target_compile_options(vaha_flags INTERFACE
    -Wall -Wextra -Wpedantic
    -Wshadow -Wnon-virtual-dtor -Wold-style-cast -Wcast-align
    -Woverloaded-virtual -Wimplicit-fallthrough)
# Warnings are errors in development and in CI (the dev, asan, fuzz and bench presets), not in
# a site's own build, where a newer compiler may warn about something new.
if(VAHA_WERROR)
    target_compile_options(vaha_flags INTERFACE -Werror)
endif()
if(VAHA_FUZZ)
    if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
        message(FATAL_ERROR "VAHA_FUZZ needs clang (use the fuzz preset)")
    endif()
    target_compile_options(vaha_flags INTERFACE -fsanitize=fuzzer-no-link)
    set(VAHA_SANITIZE ON)
endif()
if(VAHA_SANITIZE)
    target_compile_options(vaha_flags INTERFACE
        -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    target_link_options(vaha_flags INTERFACE -fsanitize=address,undefined)
endif()

# clazy's checks (tools/clazy-checks) run inside clang's own compile: the sources are parsed once
# for the build and the checks together. Every finding is a warning, so an error under VAHA_WERROR.
# Only the program's own files are checked, never what moc, uic and the unity build write.
option(VAHA_CLAZY "Run clazy's checks while clang compiles (the dev preset)" OFF)
set(_vaha_compiler_environment "")
if(VAHA_CLAZY)
    if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
        message(FATAL_ERROR "VAHA_CLAZY needs clang (CMAKE_CXX_COMPILER=clang++)")
    endif()
    find_file(VAHA_CLAZY_PLUGIN ClazyPlugin.so PATHS /usr/lib/x86_64-linux-gnu /usr/lib64 /usr/lib
        REQUIRED)
    file(STRINGS ${PROJECT_SOURCE_DIR}/tools/clazy-checks _vaha_clazy_lines)
    set(_vaha_clazy_checks "")
    foreach(line IN LISTS _vaha_clazy_lines)
        string(REGEX REPLACE "#.*" "" line "${line}")
        string(STRIP "${line}" line)
        if(line)
            list(APPEND _vaha_clazy_checks ${line})
        endif()
    endforeach()
    list(JOIN _vaha_clazy_checks "," _vaha_clazy_checks)
    target_compile_options(vaha_flags INTERFACE
        "SHELL:-Xclang -load -Xclang ${VAHA_CLAZY_PLUGIN}"
        "SHELL:-Xclang -add-plugin -Xclang clazy"
        "SHELL:-Xclang -plugin-arg-clazy -Xclang ${_vaha_clazy_checks}")
    # The regular expressions name the tree's folders literally.
    foreach(which root build)
        if(which STREQUAL root)
            set(path ${PROJECT_SOURCE_DIR})
        else()
            set(path ${PROJECT_BINARY_DIR})
        endif()
        string(REPLACE "." "\\." path "${path}")
        string(REPLACE "+" "\\+" path "${path}")
        set(_vaha_${which}_pattern "${path}")
    endforeach()
    list(APPEND _vaha_compiler_environment
        "CLAZY_HEADER_FILTER=^${_vaha_root_pattern}/(src|tests|bench|tools|fuzz)/"
        "CLAZY_IGNORE_DIRS=^${_vaha_build_pattern}/")
endif()

# A warm compiler cache makes the rebuild of an unchanged source nearly free (a second tree, a
# branch switched back, a clean build). Used when ccache is installed; a cold cache gains nothing.
option(VAHA_CCACHE "Compile through ccache when it is installed" ON)
if(VAHA_CCACHE)
    find_program(VAHA_CCACHE_PROGRAM ccache)
endif()
set(_vaha_launcher "")
if(VAHA_CCACHE AND VAHA_CCACHE_PROGRAM)
    # The precompiled headers' own time stamps and defines must not make every hit a miss.
    list(APPEND _vaha_compiler_environment
        "CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime")
    set(_vaha_launcher ${VAHA_CCACHE_PROGRAM})
    if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
        target_compile_options(vaha_flags INTERFACE "SHELL:-Xclang -fno-pch-timestamp")
    endif()
endif()
if(_vaha_compiler_environment)
    list(PREPEND _vaha_launcher env ${_vaha_compiler_environment})
endif()
if(_vaha_launcher)
    set(CMAKE_CXX_COMPILER_LAUNCHER ${_vaha_launcher})
    set(CMAKE_C_COMPILER_LAUNCHER ${_vaha_launcher})
endif()
