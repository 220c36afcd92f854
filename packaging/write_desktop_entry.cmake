# Install-time step: writes the demo's desktop entry for the prefix being
# installed into and installs it (file(INSTALL) adds DESTDIR and records it
# in the install manifest). ORVA_DESKTOP_TEMPLATE, ORVA_DESKTOP_STAGING,
# ORVA_BINDIR and ORVA_DATADIR come from the install rules.

# A path under the install prefix (a configured absolute folder stays).
function(orva_installed_path out relative)
  if(IS_ABSOLUTE "${relative}")
    set(${out} "${relative}" PARENT_SCOPE)
  else()
    set(${out} "${CMAKE_INSTALL_PREFIX}/${relative}" PARENT_SCOPE)
  endif()
endfunction()

# One argument of an Exec line: quoted when it holds a reserved character,
# with the characters the quotes reserve escaped; then escaped once more as a
# desktop entry string, and % doubled.
function(orva_exec_argument out text)
  set(arg "${text}")
  if(arg MATCHES "[ \t\n\"'\\\\><~|&;$*?#()`]")
    string(REPLACE "\\" "\\\\" arg "${arg}")
    string(REPLACE "\"" "\\\"" arg "${arg}")
    string(REPLACE "`" "\\`" arg "${arg}")
    string(REPLACE "$" "\\$" arg "${arg}")
    set(arg "\"${arg}\"")
  endif()
  string(REPLACE "\\" "\\\\" arg "${arg}")
  string(REPLACE "%" "%%" arg "${arg}")
  set(${out} "${arg}" PARENT_SCOPE)
endfunction()

orva_installed_path(orva_bindir "${ORVA_BINDIR}")
orva_installed_path(orva_datadir "${ORVA_DATADIR}")
set(ORVA_PROGRAM "${orva_bindir}/orva")
orva_exec_argument(exec_program "${ORVA_PROGRAM}")
orva_exec_argument(exec_game "${orva_datadir}/orva/games/demo")
set(ORVA_EXEC "${exec_program} ${exec_game}")
string(REPLACE "\\" "\\\\" ORVA_TRY_EXEC "${ORVA_PROGRAM}")

configure_file("${ORVA_DESKTOP_TEMPLATE}" "${ORVA_DESKTOP_STAGING}/orva-demo.desktop" @ONLY)
file(INSTALL DESTINATION "${orva_datadir}/applications" TYPE FILE FILES "${ORVA_DESKTOP_STAGING}/orva-demo.desktop")

# orva's own entry (from ORVA_LAUNCHER_DESKTOP_TEMPLATE): it opens the
# main.zb the file manager gives (%f, a field code, so not escaped), and the
# launcher when there is none.
set(ORVA_LAUNCHER_EXEC "${exec_program} %f")
configure_file("${ORVA_LAUNCHER_DESKTOP_TEMPLATE}" "${ORVA_DESKTOP_STAGING}/orva.desktop" @ONLY)
file(INSTALL DESTINATION "${orva_datadir}/applications" TYPE FILE FILES "${ORVA_DESKTOP_STAGING}/orva.desktop")
