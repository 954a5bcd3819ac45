# Installs the Debian packages that are missing, with apt-get (as root or through sudo).
ensure_packages() {
    local missing=()
    local pkg
    for pkg in "$@"; do
        dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed' ||
            missing+=("$pkg")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    echo "Installing: ${missing[*]}" >&2
    local sudo=()
    [ "$(id -u)" -eq 0 ] || sudo=(sudo)
    "${sudo[@]}" apt-get update -qq
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

# What every build needs: compiler, build tools, test and benchmark libraries, zlib, which
# deflates the OpenDocument files that the native build's formats library writes and inflates
# the members of office documents in salvage, and libxml2, which a benchmark sets against
# salvage's own XML scanner.
LUMVEX_BUILD_PACKAGES=(g++ cmake ninja-build pkg-config libgtest-dev libgmock-dev libbenchmark-dev zlib1g-dev libxml2-dev)

# What the tests need besides: the office suite that writes the documents, spreadsheets and
# presentations that the salvage tests read, and unzip to read back the zip of OpenDocument
# files.
LUMVEX_TEST_PACKAGES=(libreoffice-writer-nogui libreoffice-calc-nogui libreoffice-impress-nogui unzip)

# What the window needs: Qt 6 widgets and test library, Qt's German texts and a font.
LUMVEX_QT_PACKAGES=(qt6-base-dev qt6-translations-l10n fonts-dejavu-core)

# The window's tests on an X display as a user drives it: a virtual X server, a window
# manager, keys and clicks, and a look at the windows shown.
LUMVEX_DISPLAY_TEST_PACKAGES=(xvfb xauth openbox xdotool x11-utils)

# The Windows cross build and its tests under Wine: mingw-w64, GoogleTest's sources to
# build for the target, zlib for the target, Wine, and a virtual X server for tests that need
# a display.
LUMVEX_WINDOWS_PACKAGES=(mingw-w64 g++-mingw-w64-x86-64-posix googletest libz-mingw-w64-dev wine wine64 xvfb xauth)

# The Debian package and its checks: manual pages from the help (help2man, and the German
# locale's sources for its German pages), dependencies and stripping (dpkg-dev, file),
# lintian, the desktop entry's and the software centre's validators, man to render pages.
LUMVEX_PACKAGE_PACKAGES=(help2man locales gzip dpkg-dev file lintian desktop-file-utils appstream man-db)
