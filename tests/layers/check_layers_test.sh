#!/bin/bash
# tools/check-layers.sh on a copy of the tree: the clean copy passes, so
# does the copy with the includes below that go down or stay within their
# layer; with every planted include, the check fails and reports exactly the
# ones that reach up a layer or into tests/, each in its own file.
# usage: tests/layers/check_layers_test.sh [root]   (the tree, this one without it)
set -uo pipefail
ROOT="$(cd "${1:-$(dirname "$0")/../..}" && pwd)"
CHECK="$ROOT/tools/check-layers.sh"
COPY="$(mktemp -d)"
trap 'rm -rf "$COPY"' EXIT
for dir in "$ROOT"/*/; do
  name="$(basename "$dir")"
  [ "$name" = build ] || cp -a "$dir" "$COPY/$name"
done

# <fails|passes> <planted file> <include line>
CASES=(
  # Up one layer or more, between every pair of neighbouring layers and more.
  "fails common/planted.h #include \"platform/clock.h\""
  "fails platform/planted.cpp #include \"document/checkpoint.h\""
  "fails platform/planted.cpp #include \"engine/control_values.h\""
  "fails engine/planted.cpp #include \"modules/dsp/delay_line.h\""
  "fails document/planted.cpp #include \"modules/dsp/delay_line.h\""
  "fails modules/dsp/planted.cpp #include \"gui/bmp_ctrl.h\""
  "fails modules/planted.cpp #include \"hosting/control_client.h\""
  "fails gui/planted.cpp #include \"registry/builtin_modules.h\""
  "fails panels/planted.cpp #include \"registry/static_modules.h\""
  "fails hosting/planted.cpp #include \"registry/builtin_modules.h\""
  "fails gui/planted.h #include \"plugin/host_records.h\""
  "fails panels/planted.cpp #include \"plugin/host_records.h\""
  "fails hosting/planted.cpp #include \"tools/testhost/host_run.h\""
  "fails registry/planted.cpp #include \"plugin/host_records.h\""
  "fails registry/planted.cpp #include \"tools/writers/patch_writer.h\""
  "fails common/planted.cpp #include \"tools/writers/patch_writer.h\""
  # document/ includes only the listed gui/ headers.
  "fails document/planted.cpp #include \"gui/bmp_ctrl.h\""
  "fails document/planted.cpp #include \"panels/combo.h\""
  # Spelled relative to the file, or in angle brackets.
  "fails gui/skins/planted.cpp #include \"../../registry/builtin_modules.h\""
  "fails engine/planted.cpp #include \"../modules/dsp/delay_line.h\""
  "fails panels/planted.cpp #include <plugin/host_records.h>"
  # Nothing outside tests/ includes it.
  "fails plugin/planted.cpp #include \"tests/support/comma_locale.h\""
  "fails tools/planted.cpp #include \"tests/support/comma_locale.h\""
  "fails common/planted.cpp #include \"../tests/support/comma_locale.h\""
  # Down, or within a layer.
  "passes gui/planted.cpp #include \"panels/combo.h\""
  "passes hosting/planted.cpp #include \"gui/bmp_ctrl.h\""
  "passes document/planted.cpp #include \"engine/control_values.h\""
  "passes engine/planted.cpp #include \"document/checkpoint.h\""
  "passes document/planted.cpp #include \"gui/visual_ob.h\""
  "passes registry/planted.cpp #include \"hosting/control_client.h\""
  "passes plugin/planted.cpp #include \"tools/writers/patch_writer.h\""
  "passes tools/planted.cpp #include \"plugin/host_records.h\""
  "passes tools/planted.cpp #include \"common/cfile.h\""
  "passes gui/skins/planted.cpp #include \"../bmp_ctrl.h\""
  "passes tests/planted.cpp #include \"plugin/host_records.h\""
  "passes plugin/planted.cpp #include <windows.h>"
)

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
# plant <fails|passes|all>: writes those cases, each as a file of its own
# (planted_<n> with the extension given), and sets WANTED to the report
# lines the check must print for them, in its order.
plant() {
  local n=0 entry expect file line
  WANTED=()
  for entry in "${CASES[@]}"; do
    n=$((n + 1))
    read -r expect file line <<<"$entry"
    [[ "$1" = all || "$1" = "$expect" ]] || continue
    file="${file%.*}_$n.${file##*.}"
    printf '%s\n' "$line" >"$COPY/$file"
    [ "$expect" = passes ] || WANTED+=("$file")
  done
}
unplant() { find "$COPY" -name 'planted_*' -delete; }
# check <label> <rc wanted>: runs the check on the copy; its reports must
# name exactly the files in WANTED, one line each.
check() {
  local out rc file
  out="$("$CHECK" "$COPY" 2>&1)"
  rc=$?
  [ "$rc" = "$2" ] || fail "$1: the check gave $rc, not $2: $out"
  for file in "${WANTED[@]}"; do
    grep -qF "upward include: $file:1: " <<<"$out" || fail "$1: not refused: $file"
  done
  while IFS= read -r line; do
    [ -z "$line" ] && continue
    [[ " ${WANTED[*]} " == *" $(sed -E 's/^upward include: ([^:]+):.*/\1/' <<<"$line") "* ]] ||
      fail "$1: refused what it should not: $line"
  done <<<"$out"
}

WANTED=()
check "the clean tree" 0
plant passes
check "includes down or within a layer" 0
unplant
plant all
check "every case at once" 1
echo "check-layers: ${#CASES[@]} planted includes (${#WANTED[@]} upward), $failures failed"
[ "$failures" = 0 ]
