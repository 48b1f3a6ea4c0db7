# Checks which way the store's includes run, as its rooms' links say they may:
#   cmake -DSTORE_DIR=src/store "-DROOMS=text=store/text|fault=store/fault,store/text|..."
#         -P check_store_includes.cmake
# ROOMS gives, for each room (a folder of STORE_DIR), the include folders its library
# reaches through its links, its own among them ("platform" for the platform layer).
# Fails, naming each file and line, where
#  - a room includes a header of the store or of the program that its library does not
#    link: a room above it, or a layer above the store;
#  - a room includes another room's native/ header, which is that room's own;
#  - a file of the store lies in no room;
#  - two rooms hold a file of the same name (a system's own part, in native/posix/ and
#    native/windows/, has one of the same name by design).
cmake_minimum_required(VERSION 3.22)

if(NOT STORE_DIR OR NOT ROOMS)
    message(FATAL_ERROR "usage: cmake -DSTORE_DIR=... -DROOMS=... -P check_store_includes.cmake")
endif()

# The folders of src/ that hold the program's own headers.
set(layers store platform core cli look qt win32)

string(REPLACE "|" ";" rooms "${ROOMS}")
set(room_names "")
foreach(room ${rooms})
    string(REGEX MATCH "^([^=]+)=(.*)$" matched "${room}")
    set(name ${CMAKE_MATCH_1})
    string(REPLACE "," ";" reach_${name} "${CMAKE_MATCH_2}")
    list(APPEND room_names ${name})
endforeach()

set(problems "")
file(GLOB_RECURSE files RELATIVE ${STORE_DIR} ${STORE_DIR}/*.h ${STORE_DIR}/*.cpp)
list(SORT files)
foreach(file ${files})
    string(REGEX MATCH "^([^/]+)/" in_room "${file}")
    set(room ${CMAKE_MATCH_1})
    if(NOT in_room OR NOT room IN_LIST room_names)
        list(APPEND problems "${file}: in no room of the store")
        continue()
    endif()
    # A system's own part is named for its concern, as the other system's part is.
    string(REGEX REPLACE "/native/(posix|windows)/" "/native/<system>/" same_name "${file}")
    get_filename_component(name ${same_name} NAME)
    if(DEFINED holder_${name} AND NOT holder_${name} STREQUAL same_name)
        list(APPEND problems "${file}: named as ${holder_${name}} is")
    endif()
    set(holder_${name} ${same_name})

    file(STRINGS ${STORE_DIR}/${file} lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
    foreach(line ${lines})
        string(REGEX MATCH "\"([^\"]+)\"" quoted "${line}")
        set(header ${CMAKE_MATCH_1})
        string(REGEX MATCH "^([^/]+)/" layered "${header}")
        set(layer ${CMAKE_MATCH_1})
        if(NOT layered OR NOT layer IN_LIST layers)
            continue()  # a header of its own folder, or of a library outside the program
        endif()
        if(layer STREQUAL "store")
            string(REGEX MATCH "^store/([^/]+)/" stored "${header}")
            set(folder store/${CMAKE_MATCH_1})
            set(other ${CMAKE_MATCH_1})
        else()
            set(folder ${layer})
            set(other "")
        endif()
        if(NOT folder IN_LIST reach_${room})
            list(APPEND problems
                 "${file}: includes ${header}, of ${folder}, which the ${room} room does not link")
        elseif(other AND NOT other STREQUAL room AND header MATCHES "^store/[^/]+/native/")
            list(APPEND problems "${file}: includes ${header}, the ${other} room's own")
        endif()
    endforeach()
endforeach()

if(problems)
    list(LENGTH problems count)
    string(REPLACE ";" "\n  " listed "${problems}")
    message(FATAL_ERROR "The store's includes run the wrong way (${count}):\n  ${listed}")
endif()
