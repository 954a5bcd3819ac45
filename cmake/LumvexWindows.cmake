# Settings for Windows builds. When cross-compiling from Linux, target programs
# (tests, test discovery, benchmarks) run under Wine in a prefix private to the build tree.
add_compile_definitions(UNICODE _UNICODE WIN32_LEAN_AND_MEAN NOMINMAX _WIN32_WINNT=0x0601)

if(CMAKE_CROSSCOMPILING AND CMAKE_HOST_UNIX)
    find_program(LUMVEX_WINE NAMES wine REQUIRED)
    find_program(LUMVEX_WINESERVER NAMES wineserver REQUIRED)
    set(LUMVEX_WINE_PREFIX ${CMAKE_BINARY_DIR}/wineprefix)
    configure_file(${CMAKE_CURRENT_LIST_DIR}/wine-run.sh.in ${CMAKE_BINARY_DIR}/wine-run @ONLY
                   FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ
                                    GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_BINARY_DIR}/wine-run)
endif()
