# Fails when a file includes a floor it must not: common/ includes none of the others
# (platform/ apart, which every floor may include and which implements their system calls);
# filelist/, reduce/ and results/ stand side by side on common/, except that results/
# reads the run-results value; app/ is on top of those; batch/ stands on common/ alone;
# nothing includes app/ or batch/; converter/ includes nothing of src/; every header
# declares inside its floor's namespace (tarnwick::<folder>). A folder of src/
# that this file does not know is a failure too, so a new one gets its rule when it comes.
# A system header (POSIX or Windows) included outside the platform files fails it as well.
# Keeping the rule here makes a new circle a failed test instead of a slow discovery.
#
#   cmake -DSOURCE_DIR=<src> -DCONVERTER_DIR=<converter> -P check_layers.cmake
cmake_minimum_required(VERSION 3.21)
set(layers common filelist reduce results app batch platform)
set(allowed_common "common/;platform/")
set(allowed_filelist "common/;filelist/;platform/")
set(allowed_reduce "common/;reduce/;platform/")
set(allowed_results "common/;results/;reduce/RunResults.h;platform/")
set(allowed_app "app/;common/;filelist/;reduce/;results/;platform/")
# The command line shares the rules below both front ends and nothing of the windows: its
# walk over trees it may write into has rules of its own (links, hidden folders, earlier
# results), and its rows are its own.
set(allowed_batch "batch/;common/;platform/")
# The operating system's side of the jobs the floors above declare: a platform file includes
# the header it implements and what that needs, never the windows.
set(allowed_platform "platform/;common/;filelist/;reduce/;batch/")

set(failures "")
file(GLOB entries LIST_DIRECTORIES true RELATIVE "${SOURCE_DIR}" "${SOURCE_DIR}/*")
foreach(entry IN LISTS entries)
    if(IS_DIRECTORY "${SOURCE_DIR}/${entry}" AND NOT entry IN_LIST layers)
        list(APPEND failures "${entry}/ is a folder of src/ with no layer rule")
    endif()
endforeach()

foreach(layer IN LISTS layers)
    file(GLOB_RECURSE files "${SOURCE_DIR}/${layer}/*.h" "${SOURCE_DIR}/${layer}/*.cpp")
    foreach(file IN LISTS files)
        file(STRINGS "${file}" lines REGEX "^#include \"(common|filelist|reduce|results|app|batch|platform)/")
        foreach(line IN LISTS lines)
            string(REGEX REPLACE "^#include \"([^\"]+)\".*" "\\1" included "${line}")
            set(ok FALSE)
            foreach(prefix IN LISTS allowed_${layer})
                string(FIND "${included}" "${prefix}" at)
                if(at EQUAL 0)
                    set(ok TRUE)
                endif()
            endforeach()
            if(NOT ok)
                file(RELATIVE_PATH shown "${SOURCE_DIR}" "${file}")
                list(APPEND failures "${shown} includes ${included}")
            endif()
        endforeach()
    endforeach()
endforeach()

# The converter is a program of its own: none of its files reaches into src/.
file(GLOB_RECURSE files "${CONVERTER_DIR}/*.h" "${CONVERTER_DIR}/*.cpp")
foreach(file IN LISTS files)
    file(STRINGS "${file}" lines REGEX "^#include \"")
    foreach(line IN LISTS lines)
        string(REGEX REPLACE "^#include \"([^\"]+)\".*" "\\1" included "${line}")
        string(REGEX MATCH "^([^/]+)/" first "${included}")
        if(included MATCHES "(^|/)src/" OR included MATCHES "\\.\\./" OR
           (first AND CMAKE_MATCH_1 IN_LIST layers))
            file(RELATIVE_PATH shown "${CONVERTER_DIR}" "${file}")
            list(APPEND failures "converter/${shown} includes ${included}")
        endif()
    endforeach()
endforeach()

# The operating system is reached from the platform files alone: src/platform/, and the
# converter's *_posix.cpp, *_win.cpp and main_*.cpp. Everything else goes through them, so
# that it builds unchanged on every system.
set(system_headers "unistd|fcntl|dirent|signal|pwd|grp|poll|spawn|sys/[a-z_]+|windows|io|direct|aclapi|sddl|shellapi|shlobj|winioctl|winsock2|ws2tcpip|tlhelp32|psapi")
set(system_include "^[ \t]*#[ \t]*include[ \t]*<(${system_headers})\\.h>")
function(check_system_includes root shown_root)
    file(GLOB_RECURSE files RELATIVE "${root}" "${root}/*.h" "${root}/*.cpp")
    foreach(file IN LISTS files)
        get_filename_component(name "${file}" NAME)
        if(file MATCHES "^platform/" OR
           (shown_root STREQUAL "converter/" AND name MATCHES "(_posix|_win)\\.cpp$|^main_"))
            continue()
        endif()
        file(STRINGS "${root}/${file}" lines REGEX "${system_include}")
        foreach(line IN LISTS lines)
            string(REGEX REPLACE "^[^<]*<([^>]+)>.*" "\\1" included "${line}")
            list(APPEND failures
                 "${shown_root}${file} includes <${included}> outside the platform files")
        endforeach()
    endforeach()
    set(failures "${failures}" PARENT_SCOPE)
endfunction()
check_system_includes("${SOURCE_DIR}" "")
check_system_includes("${CONVERTER_DIR}" "converter/")

# No circle between files either: a unit is a header with its sources (the platform
# files *_posix.cpp and *_win.cpp included), and one that includes another's header
# depends on it. Units that depend on nothing left are taken away, and so are units
# nothing left depends on, until nothing changes; what remains lies on a circle.
set(units "")
file(GLOB_RECURSE files RELATIVE "${SOURCE_DIR}" "${SOURCE_DIR}/*.h" "${SOURCE_DIR}/*.cpp")
foreach(file IN LISTS files)
    string(REGEX REPLACE "(_posix|_win)?\\.(h|cpp)$" "" unit "${file}")
    string(MAKE_C_IDENTIFIER "${unit}" id)
    list(APPEND units "${unit}")
    file(STRINGS "${SOURCE_DIR}/${file}" lines REGEX "^#include \"[^\"]+\\.h\"")
    foreach(line IN LISTS lines)
        string(REGEX REPLACE "^#include \"([^\"]+)\\.h\".*" "\\1" included "${line}")
        if(NOT included STREQUAL unit AND EXISTS "${SOURCE_DIR}/${included}.h")
            list(APPEND uses_${id} "${included}")
        endif()
    endforeach()
endforeach()
list(REMOVE_DUPLICATES units)
set(changed TRUE)
while(changed)
    set(changed FALSE)
    set(kept "")
    foreach(unit IN LISTS units)
        string(MAKE_C_IDENTIFIER "${unit}" id)
        set(uses FALSE)
        set(used FALSE)
        foreach(other IN LISTS units)
            if(other IN_LIST uses_${id})
                set(uses TRUE)
            endif()
            string(MAKE_C_IDENTIFIER "${other}" other_id)
            if(unit IN_LIST uses_${other_id})
                set(used TRUE)
            endif()
        endforeach()
        if(uses AND used)
            list(APPEND kept "${unit}")
        else()
            set(changed TRUE)
        endif()
    endforeach()
    set(units "${kept}")
endwhile()
if(units)
    list(JOIN units ", " shown)
    list(APPEND failures "include circle among: ${shown}")
endif()

# What results/ may read of the run must not pull the rest of the run in with it.
file(STRINGS "${SOURCE_DIR}/reduce/RunResults.h" lines REGEX "^#include \"")
foreach(line IN LISTS lines)
    list(APPEND failures "reduce/RunResults.h includes project header: ${line}")
endforeach()

# Every header declares its names inside its floor's namespace (tarnwick::common for
# common/ ...), as nconvert's are inside nconvert. Outside it a header may only
# forward-declare: Qt's classes, or another floor's or the converter's inside a block of
# that namespace. The house style starts every top-level line at the left margin, so the
# lines there tell what a header declares where.
foreach(layer IN LISTS layers)
    file(GLOB_RECURSE headers "${SOURCE_DIR}/${layer}/*.h")
    foreach(header IN LISTS headers)
        file(RELATIVE_PATH shown "${SOURCE_DIR}" "${header}")
        file(READ "${header}" text)
        string(REPLACE ";" "<semicolon>" text "${text}")
        string(REPLACE "\n" ";" lines "${text}")
        set(where "outside")
        set(found_own FALSE)
        foreach(line IN LISTS lines)
            if(line MATCHES "^} // namespace tarnwick::${layer}$" AND where STREQUAL "own")
                set(where "outside")
            elseif(line MATCHES "^}" AND where STREQUAL "forward")
                set(where "outside")
            elseif(line MATCHES "^(#|//|$| )" OR where STREQUAL "own")
            elseif(line MATCHES "^namespace tarnwick::${layer} {$")
                set(where "own")
                set(found_own TRUE)
            elseif(line MATCHES "^namespace (tarnwick::[a-z]+|nconvert) {$")
                set(where "forward")
            elseif(line MATCHES "^(class|struct) [A-Za-z_0-9]+<semicolon>$" AND
                   (where STREQUAL "forward" OR line MATCHES "^(class|struct) Q"))
            else()
                string(REPLACE "<semicolon>" "" line "${line}")
                list(APPEND failures "${shown} declares outside tarnwick::${layer}: ${line}")
            endif()
        endforeach()
        if(NOT found_own)
            list(APPEND failures "${shown} has no namespace tarnwick::${layer}")
        endif()
    endforeach()
endforeach()

if(failures)
    list(JOIN failures "\n  " text)
    message(FATAL_ERROR "Layer rule broken:\n  ${text}")
endif()
message(STATUS "Layers hold")
