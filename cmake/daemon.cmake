# The idle start (kelvora --daemon): the X server's own screen-saver timer
# through the MIT-SCREEN-SAVER extension; the daemon's loop is the shell's.
pkg_check_modules(XSS REQUIRED IMPORTED_TARGET xscrnsaver)
file(GLOB XIDLE_SOURCES CONFIGURE_DEPENDS platform/backend/xidle/*.cpp)
kelvora_library(platform_xidle SOURCES ${XIDLE_SOURCES}
  DEPENDS platform_x11 PkgConfig::X11 PkgConfig::XSS)
target_sources(kelvora PRIVATE shell/program/idle_daemon.cpp)
target_link_libraries(kelvora PRIVATE platform_xidle)

# The end-to-end tests' stand-in for a program that keeps the screen awake,
# and their view of the server's screen saver.
add_executable(kelvora-xss tools/kelvora_xss.cpp)
target_link_libraries(kelvora-xss PRIVATE PkgConfig::X11 PkgConfig::XSS)
