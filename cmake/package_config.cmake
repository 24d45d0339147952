# Read by cpack before it builds the package: the Debian package's
# libraries, from dpkg-shlibdeps over the program and its module as built
# (stripping changes no library they need).
if(CPACK_GENERATOR STREQUAL "DEB" AND CPACK_KELVORA_SHLIBDEPS)
  # dpkg-shlibdeps reads the source package's control file, which it
  # needs to exist only.
  file(MAKE_DIRECTORY ${CPACK_KELVORA_WORK_DIR}/debian)
  file(WRITE ${CPACK_KELVORA_WORK_DIR}/debian/control "")
  execute_process(
    COMMAND ${CPACK_KELVORA_SHLIBDEPS} -O ${CPACK_KELVORA_BINARIES}
    WORKING_DIRECTORY ${CPACK_KELVORA_WORK_DIR}
    OUTPUT_VARIABLE _shlibdeps
    ERROR_VARIABLE _shlibdeps_errors
    RESULT_VARIABLE _shlibdeps_result
    OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT _shlibdeps_result EQUAL 0 OR NOT _shlibdeps MATCHES "^shlibs:Depends=(.+)$")
    message(FATAL_ERROR "dpkg-shlibdeps failed: ${_shlibdeps_errors}")
  endif()
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "${CMAKE_MATCH_1}, ${CPACK_DEBIAN_PACKAGE_DEPENDS}")
endif()
