# The optional SDL backend (-DKELVORA_SDL=ON) as the module kelvora-sdl.so,
# which the program loads only when no backend of its own serves
# (KELVORA_BACKEND=sdl, a display that is neither X11 nor Wayland): the
# program itself links no SDL, so every other start goes without SDL's
# forty-odd libraries.  The module is built beside
# the program (both land in the build directory's top), where the loader
# looks first, and installed under the library directory, where it looks
# next (install.cmake).

include(GNUInstallDirs)

pkg_check_modules(SDL2 REQUIRED IMPORTED_TARGET sdl2)

# The SDL backend, whose entry (sdl_module.cpp) is the module's own.  It
# takes RandR's list of monitors, the root window's picture and the pixel
# conversion from the X11 backend's code (platform_x11, cmake/x11.cmake).
file(GLOB SDL_SOURCES CONFIGURE_DEPENDS platform/backend/sdl/*.cpp)
list(REMOVE_ITEM SDL_SOURCES ${CMAKE_SOURCE_DIR}/platform/backend/sdl/sdl_module.cpp)
kelvora_library(platform_sdl SOURCES ${SDL_SOURCES}
  DEPENDS platform_backend platform_common platform_x11 PkgConfig::SDL2 PkgConfig::X11
  PkgConfig::XRANDR)

# The SDL backend's input tables need SDL only, not a display or the layer.
kelvora_test_suite(sdl_tests sdl PkgConfig::SDL2)
target_sources(sdl_tests PRIVATE platform/backend/sdl/sdl_input.cpp)
target_include_directories(sdl_tests PRIVATE ${CMAKE_SOURCE_DIR})
# The SDL backend's X connections under a private Xvfb.
kelvora_test_suite(sdl_backend_tests sdl_backend platform_sdl)

set(KELVORA_SDL_MODULE_FILE kelvora-sdl.so)
set(KELVORA_SDL_MODULE_INSTALL_DIR ${CMAKE_INSTALL_LIBDIR}/kelvora)

# The whole of platform_sdl with every symbol but the entry kept local, so
# that its copies of the code it shares with the program (the backend
# table, RandR's monitors, the code page) never bind to the program's.  It
# is linked with the same compiler and sanitizer flags as the program.
add_library(kelvora_sdl MODULE platform/backend/sdl/sdl_module.cpp)
target_link_libraries(kelvora_sdl PRIVATE platform_sdl)
set(KELVORA_SDL_MODULE_MAP ${CMAKE_SOURCE_DIR}/platform/backend/sdl/sdl_module.map)
target_link_options(kelvora_sdl PRIVATE -Wl,--version-script=${KELVORA_SDL_MODULE_MAP})
# As in the layer check, every symbol must come from what the module names
# (sanitizer runtimes are not linked into shared objects by every compiler).
if(NOT KELVORA_SANITIZE AND NOT KELVORA_FUZZ)
  target_link_options(kelvora_sdl PRIVATE -Wl,--no-undefined)
endif()
set_target_properties(kelvora_sdl PROPERTIES
  PREFIX "" OUTPUT_NAME kelvora-sdl SUFFIX ".so"
  LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}
  LINK_DEPENDS ${KELVORA_SDL_MODULE_MAP})

# The installed place as the loader sees it: relative to the program's own
# directory, so that a tree installed under any prefix (or packaged under
# another one than the build's) finds its module; absolute only when the
# directories are.
if(IS_ABSOLUTE "${CMAKE_INSTALL_BINDIR}" OR IS_ABSOLUTE "${CMAKE_INSTALL_LIBDIR}")
  set(KELVORA_SDL_MODULE_DIR ${CMAKE_INSTALL_FULL_LIBDIR}/kelvora)
else()
  file(RELATIVE_PATH KELVORA_SDL_MODULE_DIR "/${CMAKE_INSTALL_BINDIR}"
       "/${KELVORA_SDL_MODULE_INSTALL_DIR}")
endif()

kelvora_library(platform_sdl_loader SOURCES platform/backend/sdl_loader.cpp
  DEPENDS platform_module_file ${CMAKE_DL_LIBS})
target_compile_definitions(platform_sdl_loader PRIVATE
  KELVORA_SDL_MODULE_FILE="${KELVORA_SDL_MODULE_FILE}"
  KELVORA_SDL_MODULE_DIR="${KELVORA_SDL_MODULE_DIR}")

target_link_libraries(kelvora PRIVATE platform_sdl_loader)
add_dependencies(kelvora kelvora_sdl)

# The loader against the module of this build, and its search order.
kelvora_test_suite(sdl_module_tests sdl_module platform_sdl_loader)
add_dependencies(sdl_module_tests kelvora_sdl)
# A module of another build, which the loader must refuse.
add_library(sdl_module_other_build MODULE tests/sdl_module/fixtures/other_build_module.cpp)
target_include_directories(sdl_module_other_build PRIVATE ${CMAKE_SOURCE_DIR})
set_target_properties(sdl_module_other_build PROPERTIES PREFIX "" OUTPUT_NAME other-build
  LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/test-modules)
add_dependencies(sdl_module_tests sdl_module_other_build)
# A module as someone else would plant it: loading it at all leaves a mark.
add_library(sdl_module_planted MODULE tests/sdl_module/fixtures/planted_module.cpp)
set_target_properties(sdl_module_planted PROPERTIES PREFIX "" OUTPUT_NAME planted
  LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/test-modules)
add_dependencies(sdl_module_tests sdl_module_planted)
