#!/usr/bin/env bash
# Installs the build into a temporary prefix, as `cmake --install` does for a person, and checks
# that a desktop finds everything: the program, a valid desktop entry naming it, and the icon
# in the hicolor theme at every usual size and as a scalable SVG.
#
#   check-install.sh CMAKE BUILD_DIR
set -uo pipefail

cmake=${1:?cmake}
build=${2:?build folder}

work=$(mktemp -d "${TMPDIR:-/tmp}/pixmarko-install-XXXXXX") || exit 1
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

# A prefix with a blank in it: the launcher must still name the program correctly.
prefix="$work/my prefix"
timeout 120 "$cmake" --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1 ||
  fail "cmake --install failed: $(tail -n 5 "$work/install.log")"

[ -x "$prefix/bin/pixmarko" ] || fail "no program at bin/pixmarko"

entry="$prefix/share/applications/pixmarko.desktop"
[ -f "$entry" ] || fail "no desktop entry at share/applications/pixmarko.desktop"
timeout 30 desktop-file-validate "$entry" >"$work/validate.log" 2>&1 ||
  fail "desktop-file-validate refuses the entry: $(cat "$work/validate.log")"
[ -s "$work/validate.log" ] && fail "desktop-file-validate warns: $(cat "$work/validate.log")"

value() { sed -n "s/^$1=//p" "$entry"; }
[ "$(value Name)" = "Pixmarko" ] || fail "Name is \"$(value Name)\""
[ "$(value Comment)" = "Klemvarto - Pixmarko (Quick Response Code)" ] || fail "Comment is \"$(value Comment)\""
[ "$(value Categories)" = "Graphics;" ] || fail "Categories is \"$(value Categories)\""
[ "$(value Icon)" = "pixmarko" ] || fail "Icon is \"$(value Icon)\""
[ "$(value Exec)" = "\"$prefix/bin/pixmarko\"" ] || fail "Exec is \"$(value Exec)\", expected the quoted installed path"
[ "$(value TryExec)" = "$prefix/bin/pixmarko" ] || fail "TryExec is \"$(value TryExec)\""

icons="$prefix/share/icons/hicolor"
for size in 16 32 48 64 128 256; do
  png="$icons/${size}x${size}/apps/pixmarko.png"
  [ -f "$png" ] || fail "no icon at share/icons/hicolor/${size}x${size}/apps/pixmarko.png"
  got=$(timeout 30 identify -format '%m %wx%h' "$png" 2>/dev/null)
  [ "$got" = "PNG ${size}x${size}" ] || fail "$png is \"$got\", expected a ${size}x${size} PNG"
done
svg="$icons/scalable/apps/pixmarko.svg"
[ -f "$svg" ] || fail "no icon at share/icons/hicolor/scalable/apps/pixmarko.svg"
grep -q '<svg' "$svg" || fail "$svg is not an SVG picture"
echo "ok: the program, its desktop entry and its icons are installed"
