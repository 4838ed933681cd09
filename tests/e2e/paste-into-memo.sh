#!/usr/bin/env bash
# End to end, pasting into the free-text box, under a window manager:
#  1. Ctrl+V on an empty clipboard pastes nothing and the program goes on; the text typed next
#     is the symbol's;
#  2. with the program's own picture on the clipboard ("Edición" > "Copiar imagen"), Ctrl+V again
#     pastes nothing;
#  3. a text copied from the box and pasted after itself is there twice.
#
#   paste-into-memo.sh PROGRAM [FAILURE_DIR]
set -uo pipefail

program=${1:?program path}
failure_dir=${2:-}
source "$(dirname "$0")/session.sh"

text="Pegado"
start_x --wm
map_letters "$text"
start_program "$program"
main_window

# --- 1. An empty clipboard ---------------------------------------------------------------------
click 150 150 "into the free-text box"
sleep 0.3
keys ctrl+v
sleep 0.5
alive "after Ctrl+V on an empty clipboard"
type_text "$text"
keys ctrl+v Tab Return
expect_symbol "$text" "a text typed after pasting an empty clipboard"

# --- 2. The program's own picture on the clipboard ---------------------------------------------
choose e c
sleep 0.5
click 150 150 "into the free-text box"
keys ctrl+End ctrl+v
sleep 0.5
alive "after Ctrl+V with the picture on the clipboard"
keys Tab Return
expect_symbol "$text" "Ctrl+V with the picture on the clipboard"

# --- 3. A text pasted --------------------------------------------------------------------------
click 150 150 "into the free-text box"
keys ctrl+a ctrl+c ctrl+End ctrl+v Tab Return
expect_symbol "$text$text" "the text copied and pasted after itself"

quit_answering_no
echo "ok: the free-text box pastes text, and nothing from an empty clipboard or a picture"
