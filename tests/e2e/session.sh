# Shared plumbing of the end-to-end scripts: a scratch folder, bounded waits, a real X server of
# our own (optionally with a window manager), the program started as a person starts it under a
# Spanish desktop, screenshots and window lookups. Source it, then call start_x and start_program.
#
# Variables a script may read: $work (scratch folder), $db (the program's database), $app_pid,
# $DISPLAY. Set $failure_dir before sourcing to keep the last screenshot and the program's
# output when a step fails.

# The scripts walk texts letter by letter, whatever locale ctest runs in.
export LC_ALL=C.UTF-8

failure_dir=${failure_dir:-}
# A failure folder of an earlier run would only mislead.
[ -z "$failure_dir" ] || rm -rf "$failure_dir"
work=$(mktemp -d "${TMPDIR:-/tmp}/pixmarko-e2e-XXXXXX") || exit 1
xvfb_pid=""
wm_pid=""
app_pid=""

cleanup() {
  if [ -n "$app_pid" ] && kill -0 "$app_pid" 2>/dev/null; then
    kill "$app_pid" 2>/dev/null
    for _ in $(seq 30); do kill -0 "$app_pid" 2>/dev/null || break; sleep 0.1; done
    kill -9 "$app_pid" 2>/dev/null
  fi
  if [ -n "$wm_pid" ] && kill -0 "$wm_pid" 2>/dev/null; then kill "$wm_pid" 2>/dev/null; fi
  if [ -n "$xvfb_pid" ] && kill -0 "$xvfb_pid" 2>/dev/null; then kill "$xvfb_pid" 2>/dev/null; fi
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*" >&2
  if [ -n "$failure_dir" ]; then
    mkdir -p "$failure_dir"
    [ -f "$work/screen.png" ] && cp "$work/screen.png" "$failure_dir/screen.png"
    [ -f "$work/program.log" ] && cp "$work/program.log" "$failure_dir/program.log"
    echo "      (last screenshot and program output in $failure_dir)" >&2
  fi
  if [ -s "$work/program.log" ]; then
    echo "--- program output ---" >&2
    tail -n 20 "$work/program.log" >&2
  fi
  exit 1
}

# Fails at once when a tool the script needs is missing.
need_tools() {
  local tool
  for tool in "$@"; do
    command -v "$tool" >/dev/null || fail "$tool is not installed (scripts/install-deps installs it)"
  done
}

# Runs a command with a time limit; on timeout or failure reports what it was waiting for.
bounded() {
  local seconds=$1 what=$2
  shift 2
  timeout "$seconds" "$@" || fail "$what (gave up after ${seconds}s or the command failed: $*)"
}

# The program must still be running at every step until we close it.
alive() { kill -0 "$app_pid" 2>/dev/null || fail "the program ended unexpectedly ($1)"; }

screenshot() { timeout 20 import -window root "$work/screen.png" 2>>"$work/x.log"; }

# How many windows of the program are shown (Qt marks each, its menus too, with its pid).
visible_windows() { timeout 10 xdotool search --onlyvisible --pid "$app_pid" 2>/dev/null | wc -l; }

# Prints the first visible window whose title matches, polling until SECONDS have passed.
# "xdotool search --sync" is not used: it gives up at once on an X error, which it gets when
# a window (a closing menu, say) goes away while it walks the window tree.
find_window() {
  local regex=$1 seconds=$2 found deadline=$((SECONDS + $2))
  while :; do
    found=$(timeout 10 xdotool search --onlyvisible --name "$regex" 2>/dev/null | head -n 1)
    [ -n "$found" ] && { echo "$found"; return 0; }
    [ "$SECONDS" -lt "$deadline" ] || return 1
    sleep 0.2
  done
}

# Waits until the program shows more than COUNT windows (an opened menu is one more).
wait_windows_above() {
  local count=$1 what=$2 deadline=$((SECONDS + 10))
  until [ "$(visible_windows)" -gt "$count" ]; do
    [ "$SECONDS" -lt "$deadline" ] || { screenshot; fail "$what did not open within 10s"; }
    sleep 0.1
  done
  sleep 0.2
}

# start_x [--wm]: a real X server on a free display, reachable only with our cookie; with --wm
# also a window manager (openbox), for the tests where focus and frames matter.
start_x() {
  need_tools Xvfb xdotool xmodmap xwininfo import timeout
  # An authority entry for any display number (the number is known only once Xvfb has chosen it).
  local cookie display
  cookie=$(head -c 16 /dev/urandom | od -An -tx1 | tr -d ' \n')
  {
    printf '\377\377\000\000\000\000\000\022MIT-MAGIC-COOKIE-1\000\020'
    printf '%b' "$(printf '%s' "$cookie" | sed 's/../\\x&/g')"
  } >"$work/Xauthority"
  # -noreset keeps the keyboard map when no client is connected.
  Xvfb -displayfd 3 -noreset -screen 0 1280x1024x24 -nolisten tcp -auth "$work/Xauthority" \
    3>"$work/display" >"$work/x.log" 2>&1 &
  xvfb_pid=$!
  for _ in $(seq 100); do
    [ -s "$work/display" ] && break
    kill -0 "$xvfb_pid" 2>/dev/null || fail "Xvfb did not start: $(tail -n 3 "$work/x.log")"
    sleep 0.1
  done
  display=$(tr -d '[:space:]' <"$work/display")
  [ -n "$display" ] || fail "Xvfb chose no display within 10s"
  export DISPLAY=":$display" XAUTHORITY="$work/Xauthority"
  if [ "${1:-}" = --wm ]; then
    need_tools openbox
    openbox --sm-disable >"$work/wm.log" 2>&1 &
    wm_pid=$!
    # The manager is up once it has claimed the root window's supporting-WM property.
    for _ in $(seq 100); do
      xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && return 0
      kill -0 "$wm_pid" 2>/dev/null || fail "openbox did not start: $(tail -n 3 "$work/wm.log")"
      sleep 0.1
    done
    fail "openbox did not take the screen within 10s"
  fi
}

# map_letters TEXT: every letter of TEXT that the keyboard map lacks gets a key of its own.
# Without one, xdotool binds a spare key for each such letter and takes it back right after the
# key press, and a busy program may read the press after the key is gone (the letter is lost).
declare -A mapped_letters=()
map_letters() {
  local text=$1 i letter code
  local free_keys=($(xmodmap -pke | awk 'NF == 3 { print $2 }'))
  local next=${#mapped_letters[@]}
  for ((i = 0; i < ${#text}; i++)); do
    letter=${text:i:1}
    code=$(printf '%d' "'$letter")
    [ "$code" -lt 128 ] || [ -n "${mapped_letters[$letter]:-}" ] || {
      # Keep the last spare key for xdotool itself.
      [ "$next" -lt $((${#free_keys[@]} - 1)) ] || fail "no spare key left for \"$letter\""
      bounded 10 "giving \"$letter\" a key" xmodmap -e "keycode ${free_keys[$next]} = $(printf 'U%04X' "$code")"
      mapped_letters[$letter]=${free_keys[$next]}
      next=$((next + 1))
    }
  done
}

# start_program PROGRAM [VAR=VALUE...]: starts the program as a person does under a Spanish
# desktop, with a data, config, cache and runtime folder of its own; extra VAR=VALUE pairs
# override the environment. Sets $app_pid.
start_program() {
  local program=$1
  shift
  [ -x "$program" ] || fail "no program at $program"
  locale -a 2>/dev/null | grep -qi '^es_ES\.utf-\?8$' || fail "the es_ES.UTF-8 locale is missing (scripts/install-deps makes it)"
  mkdir -p "$work/data" "$work/config" "$work/cache" "$work/runtime"
  chmod 700 "$work/runtime"
  env -u LC_ALL -u LANGUAGE -u LC_MESSAGES -u QT_QPA_PLATFORM \
    LANG=es_ES.UTF-8 XDG_DATA_HOME="$work/data" XDG_CONFIG_HOME="$work/config" \
    XDG_CACHE_HOME="$work/cache" XDG_RUNTIME_DIR="$work/runtime" "$@" \
    "$program" >"$work/program.log" 2>&1 &
  app_pid=$!
}

# Reads every QR Code symbol on the screen, polling until one is found or SECONDS pass; prints
# the decoded bytes.
read_symbol_from_screen() {
  local seconds=$1 decoded="" deadline=$((SECONDS + $1))
  need_tools zbarimg
  while [ "$SECONDS" -lt "$deadline" ]; do
    sleep 0.5
    alive "while waiting for a symbol"
    screenshot || continue
    decoded=$(timeout 20 zbarimg --raw -q -Sbinary "$work/screen.png" 2>/dev/null) && [ -n "$decoded" ] && break
  done
  [ -n "$decoded" ] || return 1
  printf '%s' "$decoded"
}

# expect_exit WHAT: the program ends within 15 s of WHAT (the last step taken) with status 0.
expect_exit() {
  local what=$1 status deadline=$((SECONDS + 15))
  while [ "$SECONDS" -lt "$deadline" ] && kill -0 "$app_pid" 2>/dev/null; do sleep 0.1; done
  if kill -0 "$app_pid" 2>/dev/null; then
    screenshot
    fail "the program still runs 15s after $what (a question?)"
  fi
  wait "$app_pid"
  status=$?
  app_pid=""
  [ "$status" = 0 ] || fail "the program ended with status $status"
}

# from_archivo WINDOW WHAT KEY...: clicks "Archivo" on WINDOW's menu bar, waits for the menu,
# then walks it with the keys (Up from a freshly opened menu is its last item, Right the next
# menu) to WHAT.
from_archivo() {
  local window=$1 what=$2
  shift 2
  bounded 10 "opening \"Archivo\"" xdotool mousemove --window "$window" 25 10 click 1
  wait_windows_above 1 "the \"Archivo\" menu"
  bounded 10 "choosing $what" xdotool key "$@"
}

# --- Steps of a person at the keyboard and mouse (the scripts set $window to the main window) ---

# click X Y WHAT: a left click at X, Y inside the window $window.
click() { bounded 10 "clicking $3" xdotool mousemove --window "$window" "$1" "$2" click 1; }
# keys KEY...: presses the keys one after another.
keys() { bounded 10 "pressing $*" xdotool key --delay 60 "$@"; }
type_text() { bounded 60 "typing \"$1\"" xdotool type --delay 25 -- "$1"; }

# click_generar: a left click on "Generar", 42 above the bottom edge of the window $window.
click_generar() {
  local height
  height=$(bounded 10 "reading the window's geometry" xwininfo -id "$window" | sed -n 's/^ *Height: *//p')
  click 58 $((height - 42)) '"Generar"'
}

# save_as FILE [CHECK]: "Archivo" > "Guardar como...", FILE typed over the proposed name, then
# Alt+G ("&Guardar"). CHECK, when given, is run with the dialog's window as soon as the dialog
# is shown (Alt+G may close it).
save_as() {
  local dialog
  # Down from a freshly opened menu selects its first item, "Guardar como...".
  from_archivo "$window" '"Guardar como..."' Down Return
  dialog=$(find_window '^Guardar como$' 15)
  [ -n "$dialog" ] || {
    screenshot
    alive "waiting for the save dialog"
    fail "no save dialog titled \"Guardar como\" within 15s (English \"Save As\": Qt's translations not loaded?)"
  }
  [ -z "${2:-}" ] || "$2" "$dialog"
  # The file name box has the focus; Alt+G is the access key of "&Guardar" only.
  bounded 10 "focusing the save dialog" xdotool windowfocus --sync "$dialog"
  bounded 10 "selecting the file name" xdotool key ctrl+a
  bounded 20 "typing the file name" xdotool type --delay 20 -- "$1"
  sleep 0.3
  bounded 10 "pressing Alt+G (\"Guardar\")" xdotool key alt+g
}

# Opens a menu with its access key and chooses an item with the item's own key.
choose() {
  local before
  before=$(visible_windows)
  keys "alt+$1"
  wait_windows_above "$before" "the menu of alt+$1"
  keys "$2"
}

# Waits for the program's main window and sets $window to it.
main_window() {
  window=$(find_window '^Klemvarto - Pixmarko \(Quick Response Code\)$' 30)
  [ -n "$window" ] || { alive "waiting for its window"; screenshot; fail "no main window within 30s"; }
}

# "Salir" by its keys (Alt+A, s), "No" to the question about the unsaved picture, and the
# program's end with status 0.
quit_answering_no() {
  local question
  choose a s
  question=$(find_window '^Pixmarko$' 15) || { screenshot; alive "after Alt+A, s"; fail "Alt+A then \"s\" asked no question"; }
  bounded 10 "focusing the question" xdotool windowfocus --sync "$question"
  keys alt+n
  expect_exit '"No"'
}

# The decoded symbol must be exactly these bytes (a new symbol: the old one is read until then).
expect_symbol() {
  local want=$1 what=$2 decoded deadline=$((SECONDS + 15))
  while :; do
    decoded=$(read_symbol_from_screen 5)
    [ "$decoded" = "$want" ] && return 0
    [ "$SECONDS" -lt "$deadline" ] || break
  done
  fail "$what: the symbol reads \"$decoded\" ($(printf '%s' "$decoded" | od -An -tx1 | tr -s ' ')), expected \"$want\""
}

# Waits until no window titled REGEX is shown; WHAT says what should have closed it.
wait_closed() {
  local deadline=$((SECONDS + 10))
  while find_window "$1" 0 >/dev/null; do
    [ "$SECONDS" -lt "$deadline" ] || { screenshot; fail "$2"; }
    sleep 0.2
  done
}

# The program's database under its own data folder.
db="$work/data/Klemvarto/Pixmarko/qr.bd"

# make_database: the program's table in $db, then the SQL read from standard input (rows as
# another program may have written them).
make_database() {
  need_tools sqlite3
  mkdir -p "$(dirname "$db")"
  {
    echo 'CREATE TABLE "DATOS_SIMBOLO" ("NOMBRE" TEXT NOT NULL  DEFAULT (null) UNIQUE,"TIPO" INTEGER NOT NULL,"CONTENIDO" TEXT NOT NULL,"FECHA" DATETIME DEFAULT CURRENT_TIMESTAMP, "COLOR_FONDO" INTEGER NOT NULL, "COLOR_SIMBOLO" INTEGER NOT NULL, "NIVEL_ERROR" INTEGER NOT NULL, "MODULE_SIZE" INTEGER NOT NULL, "MARGEN" INTEGER NOT NULL);'
    cat
  } | sqlite3 "$db" || fail "could not make the database"
}
