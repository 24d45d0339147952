# The X11 backend: the saver's own windows through Xlib, frames through
# MIT-SHM.  Hack mode shares its connection code.
file(GLOB X11_SOURCES CONFIGURE_DEPENDS platform/backend/x11/*.cpp)
kelvora_library(platform_x11 SOURCES ${X11_SOURCES}
  DEPENDS platform_backend platform_common PkgConfig::X11 PkgConfig::XEXT PkgConfig::XRANDR Threads::Threads)
target_link_libraries(kelvora PRIVATE platform_x11)
target_link_libraries(kelvora-x11 PRIVATE platform_x11)

# Its key tables and selection code under a private Xvfb or none.
kelvora_test_suite(x11_tests x11 platform_x11)
# The monitor tests lay out RandR's monitors with kelvora-x11.
add_dependencies(x11_tests kelvora-x11)
