# What a Windows installation holds besides the two programs: the Qt DLLs and plugins they
# load, the MinGW runtime those were built against, and the samples beside the program
# (where it looks first). Nothing else of Qt: no translations, no image formats it never
# reads (the program writes its own TGA files and shows only its own drawn icon).
install(FILES
    $<TARGET_FILE:Qt6::Core> $<TARGET_FILE:Qt6::Gui> $<TARGET_FILE:Qt6::Widgets>
    ${TARNWICK_MINGW_RUNTIME_DLLS} # found by cmake/WineRun.cmake
    DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES "${TARNWICK_QT_WINDOWS_PLUGINS}/platforms/qwindows.dll"
        DESTINATION ${CMAKE_INSTALL_BINDIR}/platforms)
install(FILES "${TARNWICK_QT_WINDOWS_PLUGINS}/styles/qwindowsvistastyle.dll"
        DESTINATION ${CMAKE_INSTALL_BINDIR}/styles)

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
