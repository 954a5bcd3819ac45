# The Debian package: lumvex_<version>_<architecture>.deb, with dependencies taken from
# the libraries the programs link (dpkg-shlibdeps) and the files a Debian package carries
# beside the programs: its copyright and changelog.
if(LUMVEX_FUZZ_ONLY)
    return()  # a build of the fuzz target alone installs nothing
endif()
set(CPACK_GENERATOR DEB)
set(CPACK_DEBIAN_PACKAGE_NAME lumvex)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Lumvex-Entwicklung <entwicklung@lumvex.example>")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_STRIP_FILES ON)

# One synopsis (English, as the archive's tools expect), then the description in English
# and in German.
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "pull the bytes of any file out as text")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION [=[Lumvex reads a file of any format and puts its bytes, one character per
byte through the ANSI code page, into a new document that you can read,
edit and save. Three options shape the result, all on at start-up: skip the
first 1536 bytes, stop at the first NUL byte, keep only readable characters.
The command line tool lumvex-extract does the same without a window.

Deutsch: Lumvex liest eine Datei beliebigen Formats und legt ihre Bytes, ein
Zeichen je Byte über die ANSI-Codepage, in ein neues Dokument, das Sie lesen,
bearbeiten und speichern können. Drei Optionen bestimmen das Ergebnis, beim
Start alle eingeschaltet: die ersten 1536 Bytes überspringen, beim ersten
NUL-Byte aufhören, nur lesbare Zeichen übernehmen. Das Kommandozeilenwerkzeug
lumvex-extract tut dasselbe ohne Fenster.]=])

set(doc_dir ${CMAKE_INSTALL_DATADIR}/doc/${CPACK_DEBIAN_PACKAGE_NAME})
install(FILES ${PROJECT_SOURCE_DIR}/resources/debian/copyright DESTINATION ${doc_dir})
# A native package's changelog, compressed as Debian's tools expect (no name and no time
# stamp in the gzip header), its one entry dated with the release.
find_program(LUMVEX_GZIP gzip REQUIRED)
execute_process(COMMAND date -u -R -d "${LUMVEX_RELEASE_DATE}"
                OUTPUT_VARIABLE LUMVEX_CHANGELOG_DATE OUTPUT_STRIP_TRAILING_WHITESPACE
                COMMAND_ERROR_IS_FATAL ANY)
configure_file(${PROJECT_SOURCE_DIR}/resources/debian/changelog.in
               ${CMAKE_BINARY_DIR}/debian/changelog @ONLY)
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/debian/changelog.gz
    COMMAND ${LUMVEX_GZIP} -9nkf ${CMAKE_BINARY_DIR}/debian/changelog
    DEPENDS ${CMAKE_BINARY_DIR}/debian/changelog
    VERBATIM)
add_custom_target(lumvex_debian_changelog ALL DEPENDS ${CMAKE_BINARY_DIR}/debian/changelog.gz)
install(FILES ${CMAKE_BINARY_DIR}/debian/changelog.gz DESTINATION ${doc_dir})
