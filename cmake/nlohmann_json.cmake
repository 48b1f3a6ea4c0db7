# nlohmann-json, header-only (Debian: nlohmann-json3-dev), as the target
# nlohmann_json::nlohmann_json. Natively its own CMake package gives the target. A cross build
# must not take that package: it points at the build machine's /usr/include, whose C headers
# would stand in for the target's. The library's headers need only the C++ standard library,
# so a cross build takes a copy of them, alone in a folder of their own, unless the target
# system's root holds them itself.
if(NOT CMAKE_CROSSCOMPILING)
    find_package(nlohmann_json 3 REQUIRED)
    return()
endif()

find_path(LARKSPAN_NLOHMANN_JSON_DIR nlohmann/json.hpp
    DOC "The folder holding nlohmann/json.hpp")
if(NOT LARKSPAN_NLOHMANN_JSON_DIR AND EXISTS /usr/include/nlohmann/json.hpp)
    set(copy ${CMAKE_BINARY_DIR}/nlohmann_json)
    file(GLOB_RECURSE headers RELATIVE /usr/include /usr/include/nlohmann/*.hpp)
    foreach(header IN LISTS headers)
        configure_file(/usr/include/${header} ${copy}/${header} COPYONLY)
    endforeach()
    set(LARKSPAN_NLOHMANN_JSON_DIR ${copy} CACHE PATH "The folder holding nlohmann/json.hpp"
        FORCE)
endif()
if(NOT LARKSPAN_NLOHMANN_JSON_DIR)
    message(FATAL_ERROR
        "nlohmann/json.hpp not found: install nlohmann-json3-dev, or set LARKSPAN_NLOHMANN_JSON_DIR")
endif()
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED GLOBAL)
target_include_directories(nlohmann_json::nlohmann_json SYSTEM INTERFACE
    ${LARKSPAN_NLOHMANN_JSON_DIR})
