# Programs built here for Windows run under wine (build steps, ctest) through one wrapper
# that lets them find Qt's DLLs and plugins and the compiler's runtime without installing.
if(NOT TARNWICK_WINE)
    message(FATAL_ERROR "Building the program for Windows runs some of it under wine: install wine64")
endif()
# Where Qt for Windows and the compiler's runtime DLLs are: wine-run.sh finds them there,
# and packaging/Windows.cmake installs them from there.
set(TARNWICK_QT_WINDOWS_BIN "${QT6_INSTALL_PREFIX}/bin")
set(TARNWICK_QT_WINDOWS_PLUGINS "${QT6_INSTALL_PREFIX}/plugins")
set(TARNWICK_MINGW_RUNTIME_DLLS)
set(runtime_folders)
foreach(dll libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll)
    execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${dll}
                    OUTPUT_VARIABLE dll_path OUTPUT_STRIP_TRAILING_WHITESPACE)
    if(NOT IS_ABSOLUTE "${dll_path}" OR NOT EXISTS "${dll_path}")
        message(FATAL_ERROR "The MinGW runtime ${dll} was not found (is the compiler complete?)")
    endif()
    list(APPEND TARNWICK_MINGW_RUNTIME_DLLS "${dll_path}")
    get_filename_component(folder "${dll_path}" DIRECTORY)
    list(APPEND runtime_folders "Z:${folder}")
endforeach()
list(REMOVE_DUPLICATES runtime_folders)
list(JOIN runtime_folders ";" TARNWICK_MINGW_RUNTIME_PATH)
configure_file(${CMAKE_CURRENT_LIST_DIR}/wine-run.sh.in ${CMAKE_BINARY_DIR}/wine-run.sh
               FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                                WORLD_READ WORLD_EXECUTE
               @ONLY)
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_BINARY_DIR}/wine-run.sh)
