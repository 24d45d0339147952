# The Wayland backend: our own client of libwayland, its pixels in shared
# memory, keys through xkbcommon.  The protocols' C code is made by
# wayland-scanner at build time, from wayland-protocols' descriptions and,
# for wlroots' layer shell and screen copy (which Debian ships for no
# client), from our own in platform/backend/wayland/protocols/.
pkg_check_modules(WAYLAND_CLIENT REQUIRED IMPORTED_TARGET wayland-client)
pkg_check_modules(WAYLAND_CURSOR REQUIRED IMPORTED_TARGET wayland-cursor)
pkg_check_modules(XKBCOMMON REQUIRED IMPORTED_TARGET xkbcommon)
pkg_check_modules(WAYLAND_PROTOCOLS REQUIRED wayland-protocols)
pkg_get_variable(WAYLAND_PROTOCOLS_DIR wayland-protocols pkgdatadir)
pkg_check_modules(WAYLAND_SCANNER_PC REQUIRED wayland-scanner)
pkg_get_variable(WAYLAND_SCANNER_PATH wayland-scanner wayland_scanner)
find_program(WAYLAND_SCANNER NAMES wayland-scanner HINTS ${WAYLAND_SCANNER_PATH} REQUIRED)

set(WAYLAND_GENERATED ${CMAKE_BINARY_DIR}/generated/wayland)
file(MAKE_DIRECTORY ${WAYLAND_GENERATED})
set(WAYLAND_PROTOCOL_FILES
  ${WAYLAND_PROTOCOLS_DIR}/stable/xdg-shell/xdg-shell.xml
  ${WAYLAND_PROTOCOLS_DIR}/unstable/xdg-decoration/xdg-decoration-unstable-v1.xml
  ${WAYLAND_PROTOCOLS_DIR}/unstable/idle-inhibit/idle-inhibit-unstable-v1.xml
  ${WAYLAND_PROTOCOLS_DIR}/unstable/xdg-output/xdg-output-unstable-v1.xml
  ${CMAKE_SOURCE_DIR}/platform/backend/wayland/protocols/wlr-layer-shell-unstable-v1.xml
  ${CMAKE_SOURCE_DIR}/platform/backend/wayland/protocols/wlr-screencopy-unstable-v1.xml)
set(WAYLAND_PROTOCOL_SOURCES)
set(WAYLAND_PROTOCOL_HEADERS)
foreach(xml ${WAYLAND_PROTOCOL_FILES})
  get_filename_component(stem ${xml} NAME_WE)
  set(header ${WAYLAND_GENERATED}/${stem}-client-protocol.h)
  set(code ${WAYLAND_GENERATED}/${stem}-protocol.c)
  add_custom_command(OUTPUT ${header}
    COMMAND ${WAYLAND_SCANNER} client-header ${xml} ${header}
    DEPENDS ${xml} VERBATIM)
  add_custom_command(OUTPUT ${code}
    COMMAND ${WAYLAND_SCANNER} private-code ${xml} ${code}
    DEPENDS ${xml} VERBATIM)
  list(APPEND WAYLAND_PROTOCOL_SOURCES ${code})
  list(APPEND WAYLAND_PROTOCOL_HEADERS ${header})
endforeach()

file(GLOB WAYLAND_SOURCES CONFIGURE_DEPENDS platform/backend/wayland/*.cpp)
# The key tables are the X11 backend's (keysyms are X's); nothing of Xlib
# is called.
kelvora_library(platform_wayland
  SOURCES ${WAYLAND_SOURCES} ${WAYLAND_PROTOCOL_SOURCES} ${WAYLAND_PROTOCOL_HEADERS}
  DEPENDS platform_backend platform_common platform_x11 PkgConfig::WAYLAND_CLIENT
          PkgConfig::WAYLAND_CURSOR PkgConfig::XKBCOMMON)
target_include_directories(platform_wayland PRIVATE ${WAYLAND_GENERATED})
target_link_libraries(kelvora PRIVATE platform_wayland)

# Its key rules against keymaps of its own (no compositor needed).
kelvora_test_suite(wayland_tests wayland platform_wayland)

# The end-to-end tests' pointer on a compositor without input devices.
set(VIRTUAL_POINTER_XML ${CMAKE_SOURCE_DIR}/tools/protocols/wlr-virtual-pointer-unstable-v1.xml)
add_custom_command(OUTPUT ${WAYLAND_GENERATED}/wlr-virtual-pointer-unstable-v1-client-protocol.h
  COMMAND ${WAYLAND_SCANNER} client-header ${VIRTUAL_POINTER_XML}
          ${WAYLAND_GENERATED}/wlr-virtual-pointer-unstable-v1-client-protocol.h
  DEPENDS ${VIRTUAL_POINTER_XML} VERBATIM)
add_custom_command(OUTPUT ${WAYLAND_GENERATED}/wlr-virtual-pointer-unstable-v1-protocol.c
  COMMAND ${WAYLAND_SCANNER} private-code ${VIRTUAL_POINTER_XML}
          ${WAYLAND_GENERATED}/wlr-virtual-pointer-unstable-v1-protocol.c
  DEPENDS ${VIRTUAL_POINTER_XML} VERBATIM)
add_executable(kelvora-wl-pointer tools/kelvora_wl_pointer.cpp
  ${WAYLAND_GENERATED}/wlr-virtual-pointer-unstable-v1-protocol.c
  ${WAYLAND_GENERATED}/wlr-virtual-pointer-unstable-v1-client-protocol.h)
target_include_directories(kelvora-wl-pointer PRIVATE ${WAYLAND_GENERATED})
target_link_libraries(kelvora-wl-pointer PRIVATE PkgConfig::WAYLAND_CLIENT)
