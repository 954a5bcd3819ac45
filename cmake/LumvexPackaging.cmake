# Packages made with CPack: a .deb on Linux, a ZIP on Windows. Each platform's settings
# live in a file of their own; the version comes from the project command.
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_VENDOR "Lumvex")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
if(WIN32)
    include(LumvexPackageWindows OPTIONAL)
else()
    include(LumvexPackageDebian OPTIONAL)
endif()
include(CPack)
