# Programs built here for Windows run under wine (build steps, ctest) through one wrapper
# that lets them find Qt's DLLs and plugins and the compiler's runtime without installing.
if(NOT TARNWICK_WINE)
    message(FATAL_ERROR "Building the program for Windows runs some of it under wine: install wine64")
endif()
get_target_property(qt_core_location Qt6::Core IMPORTED_LOCATION_RELEASE)
get_filename_component(TARNWICK_QT_WINDOWS_BIN "${qt_core_location}" DIRECTORY)
get_filename_component(TARNWICK_QT_WINDOWS_PLUGINS "${TARNWICK_QT_WINDOWS_BIN}/../plugins" ABSOLUTE)
execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=libstdc++-6.dll
                OUTPUT_VARIABLE runtime_dll OUTPUT_STRIP_TRAILING_WHITESPACE)
get_filename_component(TARNWICK_MINGW_RUNTIME "${runtime_dll}" DIRECTORY)
set(TARNWICK_MINGW_THREADS /usr/${TARNWICK_MINGW_PREFIX}/lib)
configure_file(${CMAKE_CURRENT_LIST_DIR}/wine-run.sh.in ${CMAKE_BINARY_DIR}/wine-run.sh
               FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                                WORLD_READ WORLD_EXECUTE
               @ONLY)
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_BINARY_DIR}/wine-run.sh)
