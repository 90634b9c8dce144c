# Fails when a source folder includes a folder that stands later in the house's
# order, so the layering stays true as screens arrive:
#   platform <- model <- service <- sync <- toolkit <- calendar, location
#            <- cards, editor, list, sharing, preferences <- app, launchhelper
# Folders of one level may include each other. Only quoted includes whose first
# path component names a folder of the order are checked.
#
# Usage: cmake -DTARN_ROOT=<tree> -P CheckLayering.cmake
if(NOT TARN_ROOT)
    message(FATAL_ERROR "layering: TARN_ROOT is not set")
endif()
get_filename_component(TARN_ROOT "${TARN_ROOT}" ABSOLUTE)

set(tarn_folders "")
set(level 0)
foreach(entry IN ITEMS platform model service sync toolkit "calendar|location"
        "cards|editor|list|sharing|preferences" "app|launchhelper")
    string(REPLACE "|" ";" members "${entry}")
    foreach(folder IN LISTS members)
        set(level_of_${folder} ${level})
        list(APPEND tarn_folders ${folder})
    endforeach()
    math(EXPR level "${level} + 1")
endforeach()

set(violations 0)
foreach(folder IN LISTS tarn_folders)
    if(NOT IS_DIRECTORY "${TARN_ROOT}/${folder}")
        continue()
    endif()
    file(GLOB_RECURSE sources RELATIVE "${TARN_ROOT}"
        "${TARN_ROOT}/${folder}/*.h" "${TARN_ROOT}/${folder}/*.cpp")
    foreach(source IN LISTS sources)
        file(STRINGS "${TARN_ROOT}/${source}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"[^\"]+\"")
        foreach(line IN LISTS includes)
            string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\".*" "\\1" target "${line}")
            string(REGEX MATCH "^[^/]+" target_folder "${target}")
            if(NOT DEFINED level_of_${target_folder})
                continue()
            endif()
            if(level_of_${target_folder} GREATER level_of_${folder})
                message(NOTICE "layering: ${source} includes ${target}, which stands later than ${folder}/")
                math(EXPR violations "${violations} + 1")
            endif()
        endforeach()
    endforeach()
endforeach()

if(violations GREATER 0)
    message(FATAL_ERROR "layering: ${violations} include(s) against the order")
endif()
message(STATUS "layering: every include keeps the order")
