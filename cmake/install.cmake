# Installing Kelvora on a Linux desktop, and its Debian package: the
# program and its SDL module, its link among the XScreenSaver hacks, the
# hack's settings for XScreenSaver, the desktop entries, the idle start's
# systemd user unit and autostart entry, the icons and the manual page.

include(GNUInstallDirs)

# The version lives in one header, which the program prints.
file(STRINGS ${CMAKE_SOURCE_DIR}/shell/version.h KELVORA_VERSION_LINE
     REGEX "^#define KELVORA_VERSION ")
string(REGEX REPLACE ".*\"(.*)\".*" "\\1" KELVORA_VERSION "${KELVORA_VERSION_LINE}")

# --- files made at build time ------------------------------------------------
add_executable(kelvora-icon tools/kelvora_icon.cpp)
target_link_libraries(kelvora-icon PRIVATE kelvora_resources platform_gdi PkgConfig::LIBPNG)

set(KELVORA_ICON_SIZES 32 48 256)
set(KELVORA_ICON_FILES)
foreach(size ${KELVORA_ICON_SIZES})
  set(icon ${CMAKE_BINARY_DIR}/icons/${size}x${size}/kelvora.png)
  add_custom_command(OUTPUT ${icon}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/icons/${size}x${size}
    COMMAND kelvora-icon ${size} ${icon}
    DEPENDS kelvora-icon
    COMMENT "Drawing the ${size}x${size} icon")
  list(APPEND KELVORA_ICON_FILES ${icon})
endforeach()
add_custom_target(kelvora_icons ALL DEPENDS ${KELVORA_ICON_FILES})

configure_file(desktop/kelvora.6.in ${CMAKE_BINARY_DIR}/man/kelvora.6 @ONLY)
# Compressed as Debian keeps manual pages, without a time stamp (-n) so
# that the same page gives the same file.
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/man/kelvora.6.gz
  COMMAND gzip -9nc ${CMAKE_BINARY_DIR}/man/kelvora.6 > ${CMAKE_BINARY_DIR}/man/kelvora.6.gz
  DEPENDS ${CMAKE_BINARY_DIR}/man/kelvora.6
  COMMENT "Compressing the manual page")
add_custom_target(kelvora_manual ALL DEPENDS ${CMAKE_BINARY_DIR}/man/kelvora.6.gz)

# The hack's link to the program, relative so that the tree can move (the
# package's root is not the build's).
if(IS_ABSOLUTE "${CMAKE_INSTALL_BINDIR}")
  set(KELVORA_HACK_TARGET "${CMAKE_INSTALL_BINDIR}/kelvora")
else()
  file(RELATIVE_PATH KELVORA_HACK_TARGET "/${CMAKE_INSTALL_LIBEXECDIR}/xscreensaver"
       "/${CMAKE_INSTALL_BINDIR}/kelvora")
endif()
file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/xscreensaver)
file(CREATE_LINK ${KELVORA_HACK_TARGET} ${CMAKE_BINARY_DIR}/xscreensaver/kelvora SYMBOLIC)

# --- where everything goes ---------------------------------------------------
install(TARGETS kelvora RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The SDL backend's module, where the program looks for it (sdl_module.cmake).
install(TARGETS kelvora_sdl LIBRARY DESTINATION ${KELVORA_SDL_MODULE_INSTALL_DIR})
install(FILES ${CMAKE_BINARY_DIR}/xscreensaver/kelvora
        DESTINATION ${CMAKE_INSTALL_LIBEXECDIR}/xscreensaver)
install(FILES desktop/kelvora.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/xscreensaver/config)
install(FILES desktop/kelvora.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES desktop/kelvora-screensaver.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications/screensavers RENAME kelvora.desktop)
# The idle start, for the user to enable: the systemd user unit, and the
# entry to copy to ~/.config/autostart/.  Both name the installed program,
# so they are made as the tree is installed, for that install's prefix.
install(CODE "set(KELVORA_SOURCE_DIR \"${CMAKE_SOURCE_DIR}\")
  set(KELVORA_BINARY_DIR \"${CMAKE_BINARY_DIR}\")
  set(KELVORA_BINDIR \"${CMAKE_INSTALL_BINDIR}\")
  include(\"${CMAKE_SOURCE_DIR}/cmake/daemon_files.cmake\")")
install(FILES ${CMAKE_BINARY_DIR}/daemon/kelvora.service DESTINATION lib/systemd/user)
install(FILES ${CMAKE_BINARY_DIR}/daemon/kelvora-daemon.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/kelvora)
foreach(size ${KELVORA_ICON_SIZES})
  install(FILES ${CMAKE_BINARY_DIR}/icons/${size}x${size}/kelvora.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()
install(FILES ${CMAKE_BINARY_DIR}/man/kelvora.6.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)

# --- the Debian package (cpack -G DEB) ---------------------------------------
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kelvora)
set(CPACK_PACKAGE_VERSION ${KELVORA_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "lottery-ball screen saver, also an XScreenSaver hack")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES TRUE)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Kelvora maintainers <kelvora@localhost>")
set(CPACK_DEBIAN_PACKAGE_SECTION x11)
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
  "lottery-ball screen saver, also an XScreenSaver hack\n\
Kelvora shows lottery numbers as coloured balls over the desktop, dropping\n\
them in or placing them in a grid, and its Demoraliser shows what playing\n\
them would cost before they win.  It runs full screen on its own or as a\n\
hack of the XScreenSaver daemon.")
# The saver draws its numerals in Arial Bold, which fontconfig finds as its
# metric twin Liberation Sans Bold.
set(KELVORA_FONT_DEPENDS "fonts-liberation2 | fonts-liberation")
find_program(KELVORA_DPKG_SHLIBDEPS dpkg-shlibdeps)
if(KELVORA_DPKG_SHLIBDEPS)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "${KELVORA_FONT_DEPENDS}")
else()
  set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "libsdl2-2.0-0, libfreetype6, libfontconfig1, libx11-6, libxss1, ${KELVORA_FONT_DEPENDS}")
endif()
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "xscreensaver")
include(CPack)

# --- tests of the installed tree and of the package --------------------------
add_test(NAME install.layout
         COMMAND bash ${CMAKE_SOURCE_DIR}/tests/install/test_install.sh ${CMAKE_BINARY_DIR})
add_test(NAME install.package
         COMMAND bash ${CMAKE_SOURCE_DIR}/tests/install/test_package.sh ${CMAKE_BINARY_DIR})
# One at a time: both install from the same build tree, whose install
# manifest each rewrites.
set_tests_properties(install.layout install.package PROPERTIES TIMEOUT 300 LABELS install
                     RESOURCE_LOCK install_tree
                     ENVIRONMENT "KELVORA_VERSION=${KELVORA_VERSION}")
