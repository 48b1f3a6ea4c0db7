# Natively the distribution's GoogleTest is used. A cross build (Windows) compiles
# GoogleTest from the sources Debian's googletest package ships.
include(GoogleTest)
if(CMAKE_CROSSCOMPILING)
    set(LARKSPAN_GTEST_SOURCE "/usr/src/googletest" CACHE PATH "GoogleTest sources")
    set(gtest_force_shared_crt ON CACHE BOOL "" FORCE)
    set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
    set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
    add_subdirectory(${LARKSPAN_GTEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
    # GoogleTest 1.11 and later define the GTest:: aliases themselves.
else()
    find_package(GTest REQUIRED)
endif()

# Registers a test program. Natively every case becomes its own CTest test; in a cross
# build the whole program is one test, run through CMAKE_CROSSCOMPILING_EMULATOR.
function(larkspan_add_tests target)
    cmake_parse_arguments(ARG "" "" "PROPERTIES" ${ARGN})
    if(CMAKE_CROSSCOMPILING)
        add_test(NAME ${target} COMMAND ${target})
        if(ARG_PROPERTIES)
            set_tests_properties(${target} PROPERTIES ${ARG_PROPERTIES})
        endif()
    else()
        gtest_discover_tests(${target} DISCOVERY_MODE PRE_TEST PROPERTIES ${ARG_PROPERTIES})
    endif()
endfunction()
