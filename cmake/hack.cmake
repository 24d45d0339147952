# Hack mode: the backend that draws into the XScreenSaver daemon's window.
file(GLOB XHACK_SOURCES CONFIGURE_DEPENDS platform/backend/xhack/*.cpp)
kelvora_library(platform_xhack SOURCES ${XHACK_SOURCES}
  DEPENDS platform_backend platform_x11 PkgConfig::X11 PkgConfig::XEXT)
target_link_libraries(kelvora PRIVATE platform_xhack)
target_sources(kelvora-x11 PRIVATE tools/x11_test_windows.cpp)
