# Run at install time (cmake/install.cmake): the systemd user unit and the
# autostart entry of the idle start, each naming the program where this
# install puts it.  Set before: KELVORA_SOURCE_DIR, KELVORA_BINARY_DIR,
# KELVORA_BINDIR (relative to the prefix, or absolute).
if(IS_ABSOLUTE "${KELVORA_BINDIR}")
  set(KELVORA_DAEMON_PROGRAM "${KELVORA_BINDIR}/kelvora")
else()
  set(KELVORA_DAEMON_PROGRAM "${CMAKE_INSTALL_PREFIX}/${KELVORA_BINDIR}/kelvora")
endif()
# Both files would need these quoted or escaped, each its own way; a path
# with one of them is refused rather than written so that it runs
# something else.
if(KELVORA_DAEMON_PROGRAM MATCHES "[] \t\n\"'\\\\$%`;&|<>()*?#~[]")
  message(FATAL_ERROR "kelvora: the program's path ${KELVORA_DAEMON_PROGRAM} holds a blank or a "
                      "character that the unit and the autostart entry cannot take as it is; "
                      "install under another prefix")
endif()
configure_file(${KELVORA_SOURCE_DIR}/desktop/kelvora.service.in
               ${KELVORA_BINARY_DIR}/daemon/kelvora.service @ONLY)
configure_file(${KELVORA_SOURCE_DIR}/desktop/kelvora-daemon.desktop.in
               ${KELVORA_BINARY_DIR}/daemon/kelvora-daemon.desktop @ONLY)
