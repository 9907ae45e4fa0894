# What a Windows installation holds besides the two programs: the Qt DLLs and plugins they
# load, the MinGW runtime those were built against, and the samples beside the program
# (where it looks first). Nothing else of Qt: no translations, no image formats it never
# reads (the program writes its own TGA files and shows only its own drawn icon).
set(qt_windows_prefix "${QT6_INSTALL_PREFIX}")
if(NOT qt_windows_prefix)
    get_target_property(qt_core_dll Qt6::Core IMPORTED_LOCATION_RELEASE)
    get_filename_component(qt_windows_prefix "${qt_core_dll}" DIRECTORY)
    get_filename_component(qt_windows_prefix "${qt_windows_prefix}" DIRECTORY)
endif()

install(FILES
    $<TARGET_FILE:Qt6::Core> $<TARGET_FILE:Qt6::Gui> $<TARGET_FILE:Qt6::Widgets>
    DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES "${qt_windows_prefix}/plugins/platforms/qwindows.dll"
        DESTINATION ${CMAKE_INSTALL_BINDIR}/platforms)
install(FILES "${qt_windows_prefix}/plugins/styles/qwindowsvistastyle.dll"
        DESTINATION ${CMAKE_INSTALL_BINDIR}/styles)

# The compiler's runtime, found where the compiler keeps it.
foreach(dll libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll)
    execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${dll}
                    OUTPUT_VARIABLE dll_path OUTPUT_STRIP_TRAILING_WHITESPACE)
    if(NOT IS_ABSOLUTE "${dll_path}" OR NOT EXISTS "${dll_path}")
        message(FATAL_ERROR "The MinGW runtime ${dll} was not found (is the compiler complete?)")
    endif()
    install(FILES "${dll_path}" DESTINATION ${CMAKE_INSTALL_BINDIR})
    # The build tree is laid out like an installation, so the programs start from bin/ too.
    file(COPY "${dll_path}" DESTINATION ${CMAKE_BINARY_DIR}/bin)
endforeach()

# Qt's DLLs and the runtime come with their symbols; an installation needs none of them.
install(CODE "
    file(GLOB_RECURSE installed_dlls \"\${CMAKE_INSTALL_PREFIX}/*.dll\")
    foreach(dll IN LISTS installed_dlls)
        execute_process(COMMAND \"${CMAKE_STRIP}\" --strip-unneeded \"\${dll}\" RESULT_VARIABLE stripped)
        if(NOT stripped EQUAL 0)
            message(FATAL_ERROR \"Cannot strip \${dll}\")
        endif()
    endforeach()
")
