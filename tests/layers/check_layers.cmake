# Fails when a file of src/ includes a floor it must not: common/ includes none of the
# others; filelist/, reduce/ and results/ stand side by side on common/, except that
# results/ reads the run-results value; app/ is on top. Keeping the rule here makes a new
# circle a failed test instead of a slow discovery.
#
#   cmake -DSOURCE_DIR=<src> -P check_layers.cmake
set(allowed_common "common/")
set(allowed_filelist "common/;filelist/")
set(allowed_reduce "common/;reduce/")
set(allowed_results "common/;results/;reduce/RunResults.h")
# The command line shares the row and nothing else of the windows: its walk over trees it
# may write into has rules of its own (links, hidden folders, earlier results).
set(allowed_batch "batch/;common/;reduce/RunResults.h")

set(failures "")
foreach(layer common filelist reduce results batch)
    file(GLOB_RECURSE files "${SOURCE_DIR}/${layer}/*.h" "${SOURCE_DIR}/${layer}/*.cpp")
    foreach(file IN LISTS files)
        file(STRINGS "${file}" lines REGEX "^#include \"(common|filelist|reduce|results|app)/")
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

# What results/ may read of the run must not pull the rest of the run in with it.
file(STRINGS "${SOURCE_DIR}/reduce/RunResults.h" lines REGEX "^#include \"")
foreach(line IN LISTS lines)
    list(APPEND failures "reduce/RunResults.h includes project header: ${line}")
endforeach()

if(failures)
    list(JOIN failures "\n  " text)
    message(FATAL_ERROR "Layer rule broken:\n  ${text}")
endif()
message(STATUS "Layers hold")
