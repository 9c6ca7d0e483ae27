# Windows programs built here run under Debian's Wine: every test, and every program a
# test starts, in a Wine prefix of this build's own. One wineserver stays up for the
# whole test run (see tests/CMakeLists.txt), so a program starts in a tenth of a second
# instead of one and a half.
find_program(DELVOKA_WINE NAMES wine REQUIRED)
find_program(DELVOKA_WINESERVER NAMES wineserver REQUIRED PATHS /usr/lib/wine)
set(DELVOKA_WINEPREFIX ${CMAKE_BINARY_DIR}/wine-prefix)
include(${CMAKE_CURRENT_LIST_DIR}/test_display.cmake)
# No Mono or Gecko: the prefix is made without asking to download them.
set(DELVOKA_WINE_ENVIRONMENT WINEPREFIX=${DELVOKA_WINEPREFIX} WINEDEBUG=-all WINEDLLOVERRIDES=mscoree,mshtml=
    DISPLAY=:${DELVOKA_DISPLAY})
set(CMAKE_CROSSCOMPILING_EMULATOR env ${DELVOKA_WINE_ENVIRONMENT} ${DELVOKA_WINE})
