# Where `cmake --install` puts the programs and what the desktop needs to show them: the
# menu entry, the icons in the hicolor theme, the software centre's data, the manual pages.
include(GNUInstallDirs)

set(resources ${PROJECT_SOURCE_DIR}/resources)
install(TARGETS lumvex-extract RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
if(TARGET lumvex)
    install(TARGETS lumvex RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
    install(FILES ${resources}/lumvex.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
    foreach(size 16 32 48 64 128 256)
        install(FILES ${resources}/lumvex-${size}.png
                DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
                RENAME lumvex.png)
    endforeach()
    install(FILES ${resources}/lumvex.svg
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
    configure_file(${resources}/org.lumvex.lumvex.metainfo.xml.in
                   ${CMAKE_BINARY_DIR}/org.lumvex.lumvex.metainfo.xml @ONLY)
    install(FILES ${CMAKE_BINARY_DIR}/org.lumvex.lumvex.metainfo.xml
            DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
endif()

include(LumvexManPages)
