# Cross-build for 64-bit Windows; the tests run under 64-bit Wine.
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(mingw_triplet x86_64-w64-mingw32)
# The 64-bit loader itself: /usr/bin/wine takes the 32-bit one whenever
# wine32 is installed, and that starts a 64-bit exe only through a 32-bit
# start.exe, whose ShellExecuteEx now and then fails under load (exit status
# 1, "Application could not be started").
set(wine_loader /usr/lib/wine/wine64)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64.cmake)
