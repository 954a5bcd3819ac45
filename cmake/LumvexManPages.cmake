# Manual pages in English and German. Those of lumvex-extract are made from its help at
# build time, so that the page and the program always say the same. help2man takes the
# German section names and the German "Aufruf:" from a German locale; a build machine
# need not have one, so it is compiled into the build tree from the locale sources.
find_program(LUMVEX_HELP2MAN help2man)
find_program(LUMVEX_LOCALEDEF localedef)
find_program(LUMVEX_GZIP gzip)
if(NOT LUMVEX_HELP2MAN OR NOT LUMVEX_LOCALEDEF OR NOT LUMVEX_GZIP
   OR NOT EXISTS /usr/share/i18n/locales/de_DE)
    message(STATUS "help2man, gzip or the German locale sources missing: no manual pages")
    return()
endif()

set(man_sources ${PROJECT_SOURCE_DIR}/resources/man)
set(man_dir ${CMAKE_BINARY_DIR}/man)
set(german_locale ${man_dir}/locale/de_DE.UTF-8)
add_custom_command(OUTPUT ${german_locale}/LC_CTYPE
    COMMAND ${CMAKE_COMMAND} -E make_directory ${man_dir}/locale
    COMMAND ${LUMVEX_LOCALEDEF} -i de_DE -f UTF-8 ${german_locale}
    COMMENT "Compiling the German locale for help2man"
    VERBATIM)

set(pages)
# English pages go to man1, German ones to de/man1; `language` is en or de.
function(lumvex_compressed_page language page)
    add_custom_command(OUTPUT ${man_dir}/${language}/${page}.gz
        COMMAND ${LUMVEX_GZIP} -9nkf ${man_dir}/${language}/${page}
        DEPENDS ${man_dir}/${language}/${page}
        VERBATIM)
    set(pages ${pages} ${man_dir}/${language}/${page}.gz PARENT_SCOPE)
endfunction()

set(help2man ${LUMVEX_HELP2MAN} --no-info --version-string=${PROJECT_VERSION})
add_custom_command(OUTPUT ${man_dir}/en/lumvex-extract.1
    COMMAND ${CMAKE_COMMAND} -E make_directory ${man_dir}/en
    COMMAND ${help2man} --help-option=--help=en "--name=pull the bytes of any file out as text"
            --include=${man_sources}/lumvex-extract.h2m --output=${man_dir}/en/lumvex-extract.1
            $<TARGET_FILE:lumvex-extract>
    DEPENDS lumvex-extract ${man_sources}/lumvex-extract.h2m
    VERBATIM)
add_custom_command(OUTPUT ${man_dir}/de/lumvex-extract.1
    COMMAND ${CMAKE_COMMAND} -E make_directory ${man_dir}/de
    COMMAND ${CMAKE_COMMAND} -E env LOCPATH=${man_dir}/locale
            ${help2man} --locale=de_DE.UTF-8 "--name=zieht die Bytes einer Datei als Text heraus"
            --include=${man_sources}/lumvex-extract.de.h2m --output=${man_dir}/de/lumvex-extract.1
            $<TARGET_FILE:lumvex-extract>
    DEPENDS lumvex-extract ${man_sources}/lumvex-extract.de.h2m ${german_locale}/LC_CTYPE
    VERBATIM)
lumvex_compressed_page(en lumvex-extract.1)
lumvex_compressed_page(de lumvex-extract.1)

if(TARGET lumvex)
    configure_file(${man_sources}/lumvex.1.in ${man_dir}/en/lumvex.1 @ONLY)
    configure_file(${man_sources}/lumvex.de.1.in ${man_dir}/de/lumvex.1 @ONLY)
    lumvex_compressed_page(en lumvex.1)
    lumvex_compressed_page(de lumvex.1)
endif()

add_custom_target(lumvex_man_pages ALL DEPENDS ${pages})
foreach(page IN LISTS pages)
    if(page MATCHES "/de/")
        install(FILES ${page} DESTINATION ${CMAKE_INSTALL_MANDIR}/de/man1)
    else()
        install(FILES ${page} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
    endif()
endforeach()
