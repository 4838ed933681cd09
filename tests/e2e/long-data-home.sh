#!/usr/bin/env bash
# End to end under a data home too long for SQLite's path limit: "Base de datos" > "Guardar
# datos" after "Generar" shows the error box (its text, which names the limit, is checked by the
# save dialog's tests), Return closes it, no folder is made, and the window goes on working.
#
#   long-data-home.sh PROGRAM [FAILURE_DIR]
set -uo pipefail

program=${1:?program path}
failure_dir=${2:-}
source "$(dirname "$0")/session.sh"

# 520 bytes or so: the data home fits Linux, qr.bd's path (25 bytes more) does not fit SQLite.
top="$work/$(printf 'h%.0s' $(seq 200))"
home="$top/$(printf 'i%.0s' $(seq 200))/$(printf 'j%.0s' $(seq 100))"

start_x --wm
map_letters "Hola y adiós"
start_program "$program" XDG_DATA_HOME="$home"
main_window
bounded 10 "focusing the window" xdotool windowactivate --sync "$window"

click 150 150 "into the free-text box"
sleep 0.5
type_text "Hola"
click_generar
[ -n "$(read_symbol_from_screen 15)" ] || fail "no symbol on the screen within 15s of \"Generar\""

# "Archivo", two menus to the right "Base de datos", its second item "Guardar datos".
from_archivo "$window" '"Guardar datos"' Right Right Down Return
box=$(find_window '^Error$' 15)
[ -n "$box" ] || { screenshot; alive "after \"Guardar datos\""; fail "no box titled \"Error\" within 15s"; }
bounded 10 "focusing the box" xdotool windowactivate --sync "$box"
keys Return
wait_closed '^Error$' "the box stayed open after Return"
alive "after the box"
[ ! -e "$top" ] || fail "a folder was made under the long data home"

click 150 150 "into the free-text box"
sleep 0.3
type_text " y adiós"
click_generar
expect_symbol "Hola y adiós" "the symbol after the box"
echo "ok: \"Guardar datos\" under a data home too long for SQLite showed its error box and made nothing"
