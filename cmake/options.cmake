# One interface target carries the language standard, the warnings and the sanitizer
# flags; every target of the project links it.
add_library(larkspan_options INTERFACE)
target_compile_features(larkspan_options INTERFACE cxx_std_20)

if(MSVC)
    target_compile_options(larkspan_options INTERFACE /W4 /permissive- /utf-8)
else()
    target_compile_options(larkspan_options INTERFACE -Wall -Wextra -Wpedantic)
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
        # GCC 12 reports std::string concatenation inside its own headers at -O3 (GCC bug
        # 105329), a false alarm that says nothing about our code.
        target_compile_options(larkspan_options INTERFACE -Wno-restrict)
    endif()
endif()

if(WIN32)
    # Wide-character Win32 APIs only; a narrow call would go through the ANSI code page.
    target_compile_definitions(larkspan_options INTERFACE
        UNICODE _UNICODE WIN32_LEAN_AND_MEAN NOMINMAX _WIN32_WINNT=0x0A00)
endif()

if(LARKSPAN_ASAN AND LARKSPAN_TSAN)
    message(FATAL_ERROR "LARKSPAN_ASAN and LARKSPAN_TSAN cannot be combined")
endif()
if(LARKSPAN_ASAN)
    target_compile_options(larkspan_options INTERFACE
        -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
    target_link_options(larkspan_options INTERFACE -fsanitize=address,undefined)
endif()
if(LARKSPAN_TSAN)
    target_compile_options(larkspan_options INTERFACE -fsanitize=thread -fno-omit-frame-pointer)
    target_link_options(larkspan_options INTERFACE -fsanitize=thread)
endif()

# Strict Qt: no implicit conversions between byte strings and QString, no narrowing in
# connections. Only the Qt targets link this.
add_library(larkspan_qt_options INTERFACE)
target_compile_definitions(larkspan_qt_options INTERFACE
    QT_NO_CAST_FROM_ASCII
    QT_NO_CAST_TO_ASCII
    QT_NO_CAST_FROM_BYTEARRAY
    QT_NO_URL_CAST_FROM_STRING
    QT_NO_NARROWING_CONVERSIONS_IN_CONNECT
    QT_NO_KEYWORDS
    QT_DISABLE_DEPRECATED_UP_TO=0x060000)
target_link_libraries(larkspan_qt_options INTERFACE larkspan_options)
