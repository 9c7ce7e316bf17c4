# SPDX-License-Identifier: GPL-3.0-or-later
# Run by `cmake --install` (and by CPack): makes the manual page for the prefix
# it is installed under, so that the folders it names are the ones installed,
# and installs it compressed, as Debian keeps it. Set before it runs:
# QUORVANE_MANUAL_SOURCE, QUORVANE_MANUAL_WORK, PROJECT_VERSION and the install
# folders relative to the prefix (QUORVANE_DATADIR, QUORVANE_DOCDIR,
# QUORVANE_MANDIR).
function(full_path relative result)
  if(IS_ABSOLUTE "${relative}")
    set(${result} "${relative}" PARENT_SCOPE)
  else()
    set(${result} "${CMAKE_INSTALL_PREFIX}/${relative}" PARENT_SCOPE)
  endif()
endfunction()

full_path("${QUORVANE_DATADIR}/quorvane" QUORVANE_MAN_DATADIR)
full_path("${QUORVANE_DOCDIR}" QUORVANE_MAN_DOCDIR)
full_path("lib/quorvane/modules" QUORVANE_MAN_LIBDIR)
configure_file("${QUORVANE_MANUAL_SOURCE}" "${QUORVANE_MANUAL_WORK}/quorvane.1" @ONLY)
execute_process(COMMAND gzip -9n INPUT_FILE "${QUORVANE_MANUAL_WORK}/quorvane.1"
                OUTPUT_FILE "${QUORVANE_MANUAL_WORK}/quorvane.1.gz" COMMAND_ERROR_IS_FATAL ANY)
full_path("${QUORVANE_MANDIR}/man1" man1)
file(INSTALL "${QUORVANE_MANUAL_WORK}/quorvane.1.gz" DESTINATION "${man1}")
