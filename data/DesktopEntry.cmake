# Run while installing: writes the desktop entry with the program's full installed path, which
# is known only now (`cmake --install --prefix` may name another prefix than the configured one).
# Expects PIXMARKO_DESKTOP_TEMPLATE, PIXMARKO_DESKTOP_OUTPUT and PIXMARKO_BINDIR.
get_filename_component(pixmarko_prefix "${CMAKE_INSTALL_PREFIX}" ABSOLUTE)
set(PIXMARKO_TRY_EXEC "${pixmarko_prefix}/${PIXMARKO_BINDIR}/pixmarko")
# The desktop entry's own escapes first, then Exec's quoting rules for anything unusual.
string(REPLACE "\\" "\\\\" PIXMARKO_TRY_EXEC "${PIXMARKO_TRY_EXEC}")
set(PIXMARKO_EXEC "${PIXMARKO_TRY_EXEC}")
if(NOT PIXMARKO_EXEC MATCHES "^[A-Za-z0-9._/+-]+$")
  string(REPLACE "\\\\" "\\\\\\\\" PIXMARKO_EXEC "${PIXMARKO_EXEC}")
  foreach(special "\"" "`" "$")
    string(REPLACE "${special}" "\\\\${special}" PIXMARKO_EXEC "${PIXMARKO_EXEC}")
  endforeach()
  string(REPLACE "%" "%%" PIXMARKO_EXEC "${PIXMARKO_EXEC}")
  set(PIXMARKO_EXEC "\"${PIXMARKO_EXEC}\"")
endif()
configure_file("${PIXMARKO_DESKTOP_TEMPLATE}" "${PIXMARKO_DESKTOP_OUTPUT}" @ONLY)
