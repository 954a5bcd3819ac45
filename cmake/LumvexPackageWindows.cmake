# The Windows package: Lumvex-<version>-win64.zip with Lumvex.exe, lumvex-extract.exe and
# a short German read-me. Both programs are linked statically and need nothing beside them.
set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_FILE_NAME "Lumvex-${PROJECT_VERSION}-win64")
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)

install(TARGETS lumvex-extract RUNTIME DESTINATION .)
install(FILES ${PROJECT_SOURCE_DIR}/resources/LIESMICH.txt DESTINATION .)
