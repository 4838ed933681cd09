#!/usr/bin/env bash
# End to end, "Eliminar" as a person meets it: over a database that another program filled (a
# name holding a NUL, a name stored as a BLOB), "Base de datos" > "Ver datos guardados" lists
# the rows; a click and a ctrl+click on the same row leave it highlighted, and "Eliminar" with
# Yes deletes exactly that row; a row reached with the keyboard goes the same way, NUL and all.
#
#   delete-chosen-row.sh PROGRAM [FAILURE_DIR]
set -uo pipefail

program=${1:?program path}
failure_dir=${2:-}
source "$(dirname "$0")/session.sh"
need_tools sqlite3

title_regex='^Klemvarto - Pixmarko \(Quick Response Code\)$'
# Rows as another program may have written them. Listed in this order: alfa, "beta" NUL "o",
# delta, then the BLOB gamma (SQLite sorts BLOBs after texts).
make_database <<'SQL'
INSERT INTO DATOS_SIMBOLO VALUES
  ('alfa', 0, 'a', 45000.5, 16777215, 0, 1, 6, 4),
  (CAST(X'62657461006F' AS TEXT), 0, 'b', 45000.5, 16777215, 0, 1, 6, 4),
  ('delta', 0, 'd', 45000.5, 16777215, 0, 1, 6, 4),
  (X'67616D6D61', 0, 'g', 45000.5, 16777215, 0, 1, 6, 4);
SQL
stored() { sqlite3 "$db" "SELECT typeof(NOMBRE) || ':' || hex(NOMBRE) FROM DATOS_SIMBOLO ORDER BY rowid" | tr '\n' ' '; }

start_x --wm
start_program "$program"
window=$(find_window "$title_regex" 30)
[ -n "$window" ] || { alive "waiting for its window"; screenshot; fail "no main window within 30s"; }
bounded 10 "focusing the window" xdotool windowactivate --sync "$window"

# "Archivo", two menus to the right "Base de datos", its first item "Ver datos guardados".
from_archivo "$window" '"Ver datos guardados"' Right Right Return
dialog=$(find_window '^Datos$' 15)
[ -n "$dialog" ] || { screenshot; fail "no browse dialog within 15s"; }
bounded 10 "focusing the dialog" xdotool windowactivate --sync "$dialog"
sleep 0.5

# Below the panel (34) and the grid's frame (1), the header row and each row stand 25 pixels
# apart (24 and the grid line); all four rows show, so none has scrolled away.
row_y() { echo $((34 + 1 + 25 + ($1 - 1) * 25 + 12)); }
delete_highlighted() {
  bounded 10 "clicking \"Eliminar\"" xdotool mousemove --window "$dialog" 469 308 click 1
  local question
  question=$(find_window '^Eliminar$' 10)
  [ -n "$question" ] || { screenshot; fail "no question after \"Eliminar\" ($1)"; }
  bounded 10 "focusing the question" xdotool windowactivate --sync "$question"
  bounded 10 "answering Yes" xdotool key Return
  local deadline=$((SECONDS + 10))
  while [ -n "$(find_window '^Eliminar$' 0)" ] && [ "$SECONDS" -lt "$deadline" ]; do sleep 0.2; done
  sleep 0.5
}

# delta: a click, then a ctrl+click on the same row, which must not take its highlight away.
bounded 10 "clicking delta" xdotool mousemove --window "$dialog" 60 "$(row_y 3)" click 1
sleep 1  # not a double click, which would choose the row
bounded 10 "ctrl+clicking delta" xdotool keydown ctrl mousemove --window "$dialog" 60 "$(row_y 3)" click 1 keyup ctrl
delete_highlighted delta
[ "$(stored)" = "text:616C6661 text:62657461006F blob:67616D6D61 " ] ||
  { screenshot; fail "after deleting delta the table holds: $(stored)"; }

# The NUL name: a click on alfa, then Down to the next row.
bounded 10 "clicking alfa" xdotool mousemove --window "$dialog" 60 "$(row_y 1)" click 1
bounded 10 "moving down" xdotool key Down
delete_highlighted "beta NUL o"
[ "$(stored)" = "text:616C6661 blob:67616D6D61 " ] ||
  { screenshot; fail "after deleting the NUL name the table holds: $(stored)"; }

# "Cancelar" closes the dialog; the window stays.
bounded 10 "clicking \"Cancelar\"" xdotool mousemove --window "$dialog" 550 308 click 1
sleep 0.5
alive "after \"Cancelar\""
[ -z "$(find_window '^Datos$' 0)" ] || { screenshot; fail "the browse dialog stayed open"; }
echo "ok: \"Eliminar\" deleted exactly the highlighted rows"
