# Hack mode: the backend that draws into the XScreenSaver daemon's window.
file(GLOB XHACK_SOURCES CONFIGURE_DEPENDS platform/backend/xhack/*.cpp)
pkg_check_modules(XEXT REQUIRED IMPORTED_TARGET xext)
kelvora_library(platform_xhack SOURCES ${XHACK_SOURCES}
  DEPENDS platform_backend platform_x11 PkgConfig::X11 PkgConfig::XEXT)
target_link_libraries(kelvora PRIVATE platform_xhack)
target_sources(kelvora-x11 PRIVATE tools/x11_test_windows.cpp)

# Every monitor under the saver: the SDL screen takes RandR's list of
# monitors from the X11 backend's code (platform_x11, cmake/x11.cmake).
pkg_check_modules(XRANDR REQUIRED IMPORTED_TARGET xrandr)
target_link_libraries(platform_sdl PUBLIC platform_x11 PkgConfig::XRANDR)
target_link_libraries(kelvora-x11 PRIVATE PkgConfig::XRANDR)
