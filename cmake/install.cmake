# Installing Kelvora on a Linux desktop, and its Debian package: the
# program and its SDL module (when built), its link among the XScreenSaver hacks, the
# hack's settings for XScreenSaver, the desktop entries, the idle start's
# systemd user unit and autostart entry, the icons and the manual page.

include(GNUInstallDirs)

# The version and its release date live in one header, which the program
# prints; the manual page, the package and its changelog take them from it.
file(STRINGS ${CMAKE_SOURCE_DIR}/shell/version.h KELVORA_VERSION_LINE
     REGEX "^#define KELVORA_VERSION ")
string(REGEX REPLACE ".*\"(.*)\".*" "\\1" KELVORA_VERSION "${KELVORA_VERSION_LINE}")
file(STRINGS ${CMAKE_SOURCE_DIR}/shell/version.h KELVORA_RELEASE_DATE_LINE
     REGEX "^#define KELVORA_RELEASE_DATE ")
string(REGEX REPLACE ".*\"(.*)\".*" "\\1" KELVORA_RELEASE_DATE "${KELVORA_RELEASE_DATE_LINE}")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/shell/version.h)

# --- files made at build time ------------------------------------------------
# The icon at each size, drawn by kelvora-icon (tools/).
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
# Folders the install makes are writable by their owner only, whatever the
# umask: the program loads its module from none that others may write.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
install(TARGETS kelvora RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# Every ELF file installed, as a path under the prefix and in the build.
set(KELVORA_INSTALLED_BINARIES ${CMAKE_INSTALL_BINDIR}/kelvora)
set(CPACK_KELVORA_BINARIES "${CMAKE_BINARY_DIR}/kelvora")
if(KELVORA_SDL)
  # The SDL backend's module, where the program looks for it (platform/backend/sdl/).
  install(TARGETS kelvora_sdl LIBRARY DESTINATION ${KELVORA_SDL_MODULE_INSTALL_DIR})
  list(APPEND KELVORA_INSTALLED_BINARIES ${KELVORA_SDL_MODULE_INSTALL_DIR}/${KELVORA_SDL_MODULE_FILE})
  list(APPEND CPACK_KELVORA_BINARIES "${CMAKE_BINARY_DIR}/${KELVORA_SDL_MODULE_FILE}")
endif()
# A stripped install (the package's, or cmake --install --strip) also drops
# the compilers' notes, as Debian's own packages do.
set(KELVORA_STRIPPED_FILES)
foreach(file ${KELVORA_INSTALLED_BINARIES})
  if(NOT IS_ABSOLUTE ${file})
    set(file "\${CMAKE_INSTALL_PREFIX}/${file}")
  endif()
  list(APPEND KELVORA_STRIPPED_FILES "\$ENV{DESTDIR}${file}")
endforeach()
install(CODE "if(CMAKE_INSTALL_DO_STRIP)
  foreach(file ${KELVORA_STRIPPED_FILES})
    execute_process(COMMAND \"${CMAKE_STRIP}\" --remove-section=.comment --remove-section=.note
                    \"\${file}\" COMMAND_ERROR_IS_FATAL ANY)
  endforeach()
endif()")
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

# The licence, as Debian's machine-readable copyright file, for every
# install; the Debian changelog for the package only (its component is left
# out of a plain install).
file(READ ${CMAKE_SOURCE_DIR}/LICENSE KELVORA_LICENSE)
string(REGEX REPLACE "^.*\n(Permission is hereby granted)" "\\1" KELVORA_LICENSE "${KELVORA_LICENSE}")
string(REGEX REPLACE "\n+$" "" KELVORA_LICENSE "${KELVORA_LICENSE}")
string(REGEX REPLACE "\n\n" "\n.\n" KELVORA_LICENSE "${KELVORA_LICENSE}")
string(REGEX REPLACE "\n" "\n " KELVORA_LICENSE " ${KELVORA_LICENSE}")
string(SUBSTRING "${KELVORA_RELEASE_DATE}" 0 4 KELVORA_RELEASE_YEAR)
file(WRITE ${CMAKE_BINARY_DIR}/doc/copyright
"Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: Kelvora

Files: *
Copyright: ${KELVORA_RELEASE_YEAR} The Kelvora developers
License: Expat
${KELVORA_LICENSE}
")
install(FILES ${CMAKE_BINARY_DIR}/doc/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})

# --- the Debian package (cpack -G DEB) ---------------------------------------
set(KELVORA_PACKAGE_MAINTAINER "Kelvora developers <kelvora@example.org>" CACHE STRING
    "The Debian package's maintainer, as \"Name <address>\" (also the changelog's)")
set(KELVORA_PACKAGE_REVISION 1 CACHE STRING "The Debian revision of the package's version")
set(KELVORA_PACKAGE_VERSION ${KELVORA_VERSION}-${KELVORA_PACKAGE_REVISION})

# The changelog's date in its RFC 5322 form, from the release date: the
# weekday by Sakamoto's rule.
string(REGEX MATCH "^([0-9]+)-([0-9]+)-([0-9]+)$" KELVORA_DATE_PARTS "${KELVORA_RELEASE_DATE}")
if(NOT KELVORA_DATE_PARTS)
  message(FATAL_ERROR "KELVORA_RELEASE_DATE is not YYYY-MM-DD: ${KELVORA_RELEASE_DATE}")
endif()
set(_year ${CMAKE_MATCH_1})
math(EXPR _month "${CMAKE_MATCH_2}")
math(EXPR _day "${CMAKE_MATCH_3}")
math(EXPR _index "${_month} - 1")
set(_offsets 0 3 2 5 0 3 5 1 4 6 2 4)
list(GET _offsets ${_index} _offset)
set(_y ${_year})
if(_month LESS 3)
  math(EXPR _y "${_year} - 1")
endif()
math(EXPR _weekday "(${_y} + ${_y} / 4 - ${_y} / 100 + ${_y} / 400 + ${_offset} + ${_day}) % 7")
set(_weekdays Sun Mon Tue Wed Thu Fri Sat)
set(_months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
list(GET _weekdays ${_weekday} _weekday)
list(GET _months ${_index} _month)
set(KELVORA_CHANGELOG_DATE "${_weekday}, ${_day} ${_month} ${_year} 00:00:00 +0000")
configure_file(desktop/changelog.Debian.in ${CMAKE_BINARY_DIR}/doc/changelog.Debian @ONLY)
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/doc/changelog.Debian.gz
  COMMAND gzip -9nc ${CMAKE_BINARY_DIR}/doc/changelog.Debian > ${CMAKE_BINARY_DIR}/doc/changelog.Debian.gz
  DEPENDS ${CMAKE_BINARY_DIR}/doc/changelog.Debian
  COMMENT "Compressing the Debian changelog")
add_custom_target(kelvora_changelog ALL DEPENDS ${CMAKE_BINARY_DIR}/doc/changelog.Debian.gz)
install(FILES ${CMAKE_BINARY_DIR}/doc/changelog.Debian.gz DESTINATION ${CMAKE_INSTALL_DOCDIR}
        COMPONENT debian EXCLUDE_FROM_ALL)
install(FILES desktop/lintian-overrides DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides
        RENAME kelvora COMPONENT debian EXCLUDE_FROM_ALL)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kelvora)
set(CPACK_PACKAGE_VERSION ${KELVORA_VERSION})
set(CPACK_DEBIAN_PACKAGE_RELEASE ${KELVORA_PACKAGE_REVISION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "lottery-ball screen saver, also an XScreenSaver hack")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES TRUE)
# Everything a plain install has, and the Debian component (the changelog
# and lintian's note on it).
set(CPACK_INSTALL_CMAKE_PROJECTS "${CMAKE_BINARY_DIR};kelvora;ALL;/;${CMAKE_BINARY_DIR};kelvora;debian;/")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${KELVORA_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION x11)
# The synopsis line is the summary above, which CPack puts first.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
  "Kelvora shows lottery numbers as coloured balls over the desktop, dropping\n\
them in or placing them in a grid, and its Demoraliser shows what playing\n\
them would cost before they win.  It runs full screen on its own or as a\n\
hack of the XScreenSaver daemon.")
# The saver draws its numerals in Arial Bold, which fontconfig finds as its
# metric twin Liberation Sans Bold.
set(KELVORA_FONT_DEPENDS "fonts-liberation2 | fonts-liberation")
# The libraries come from dpkg-shlibdeps over the program and its module,
# run when cpack starts (cmake/package_config.cmake) rather than by CPack:
# CPack's own run would also call ldconfig from the maintainer scripts for
# any shared object under /usr/lib, and the module is the program's own.
find_program(KELVORA_DPKG_SHLIBDEPS dpkg-shlibdeps)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS OFF)
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_SOURCE_DIR}/cmake/package_config.cmake)
set(CPACK_KELVORA_SHLIBDEPS "${KELVORA_DPKG_SHLIBDEPS}")
# Every ELF file the package holds is in CPACK_KELVORA_BINARIES (above).
set(CPACK_KELVORA_WORK_DIR "${CMAKE_BINARY_DIR}/package-depends")
if(KELVORA_DPKG_SHLIBDEPS)
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "${KELVORA_FONT_DEPENDS}")
else()
  if(KELVORA_SDL)
    set(KELVORA_SDL_DEPENDS "libsdl2-2.0-0, ")
  endif()
  set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "libc6, ${KELVORA_SDL_DEPENDS}libfreetype6, libfontconfig1, libx11-6, libxext6, libxrandr2, libxss1, libwayland-client0, libwayland-cursor0, libxkbcommon0, ${KELVORA_FONT_DEPENDS}")
endif()
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "xscreensaver")
include(CPack)

# --- tests of the installed tree and of the package --------------------------
add_test(NAME install.layout
         COMMAND bash ${CMAKE_SOURCE_DIR}/tests/install/test_install.sh ${CMAKE_BINARY_DIR})
add_test(NAME install.package
         COMMAND bash ${CMAKE_SOURCE_DIR}/tests/install/test_package.sh ${CMAKE_BINARY_DIR})
# The hardening cmake/hardening.cmake gives (not to sanitizer or fuzzer builds).
if(KELVORA_SANITIZE OR KELVORA_FUZZ)
  set(KELVORA_HARDENED 0)
else()
  set(KELVORA_HARDENED 1)
endif()
add_test(NAME install.lintian
         COMMAND bash ${CMAKE_SOURCE_DIR}/tests/install/test_lintian.sh ${CMAKE_BINARY_DIR})
set_tests_properties(install.lintian PROPERTIES SKIP_RETURN_CODE 77)
# One at a time: they install from the same build tree, whose install
# manifest each rewrites.
set_tests_properties(install.layout install.package install.lintian PROPERTIES
                     TIMEOUT 300 LABELS install RESOURCE_LOCK install_tree
                     ENVIRONMENT "KELVORA_VERSION=${KELVORA_VERSION};KELVORA_PACKAGE_VERSION=${KELVORA_PACKAGE_VERSION};KELVORA_RELEASE_DATE=${KELVORA_RELEASE_DATE};KELVORA_HARDENED=${KELVORA_HARDENED};KELVORA_TEST_SDL=${KELVORA_SDL_BUILT}")
# CPack first builds whatever in the tree is out of date (a source touched
# since the build): the programs other tests run would be relinked under
# them, so the package test runs alone.
set_tests_properties(install.package PROPERTIES RUN_SERIAL TRUE)
