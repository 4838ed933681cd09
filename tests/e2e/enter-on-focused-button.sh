#!/usr/bin/env bash
# End to end, Return and the keypad's Enter on a focused button, under a window manager:
#  1. a text typed into the free-text box, Tab to "Generar", Return: the symbol read from the
#     screen holds the text; a second text, Tab, keypad Enter: it holds the second text;
#  2. "Guardar datos": a name typed, Shift+Tab to "Cancelar", Return: the dialog closes and
#     nothing is saved (the default "Aceptar" would have saved it);
#  3. "Ver datos guardados" over a stored data set: Tab to "Cancelar", keypad Enter: the dialog
#     closes and the window keeps its symbol (the default "Seleccionar" would have loaded the
#     data set); opened again, Return on the grid is the default "Seleccionar": it loads.
#
#   enter-on-focused-button.sh PROGRAM [FAILURE_DIR]
set -uo pipefail

program=${1:?program path}
failure_dir=${2:-}
source "$(dirname "$0")/session.sh"

first="Primero por Intro"
second="Segundo por Intro del teclado numérico"
stored_text="Conjunto guardado"
make_database <<SQL
INSERT INTO DATOS_SIMBOLO VALUES ('guardado', 0, '$stored_text', 45000.5, 16777215, 0, 1, 6, 4);
SQL

start_x --wm
map_letters "$first$second"
start_program "$program"
main_window

# --- 1. "Generar" by Return, then by the keypad's Enter -----------------------------------------
click 150 150 "into the free-text box"
sleep 0.3
type_text "$first"
keys Tab Return
expect_symbol "$first" "Tab to \"Generar\", then Return"
click 150 150 "into the free-text box"
keys ctrl+a
type_text "$second"
keys Tab KP_Enter
expect_symbol "$second" "Tab to \"Generar\", then the keypad's Enter"

# --- 2. Return on the save dialog's "Cancelar" ----------------------------------------------------
choose b g
save=$(find_window '^Elija un nombre para este conjunto de datos: $' 15) || { screenshot; fail "no save dialog"; }
bounded 10 "clicking the name box" xdotool mousemove --window "$save" 100 30 click 1
type_text "no guardar"
# The buttons come first in the dialog's tab order: from the name box, back to "Cancelar".
keys shift+Tab Return
wait_closed '^Elija un nombre' "Return on \"Cancelar\" left the save dialog open"
sleep 0.5
alive "after Return on \"Cancelar\""
names=$(sqlite3 "$db" "SELECT group_concat(NOMBRE, ',') FROM DATOS_SIMBOLO")
[ "$names" = guardado ] || fail "Return on \"Cancelar\" of the save dialog left the data sets: $names"

# --- 3. The keypad's Enter on the browse dialog's "Cancelar", then Return on its grid -------------
choose b v
find_window '^Datos$' 15 >/dev/null || { screenshot; fail "no browse dialog"; }
sleep 0.3
# From the grid: the search box, "Eliminar", "Cancelar".
keys Tab Tab Tab KP_Enter
wait_closed '^Datos$' "the keypad's Enter on \"Cancelar\" left the browse dialog open"
sleep 1
expect_symbol "$second" "after the keypad's Enter on the browse dialog's \"Cancelar\""
choose b v
find_window '^Datos$' 15 >/dev/null || { screenshot; fail "no browse dialog the second time"; }
sleep 0.3
keys Return
wait_closed '^Datos$' "Return on the grid did not choose the default \"Seleccionar\""
expect_symbol "$stored_text" "Return on the browse dialog's grid"

quit_answering_no
echo "ok: Return and the keypad's Enter click the focused button, else the default one"
