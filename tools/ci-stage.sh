# The stage lines of a CI log (source it): "== [2025-01-31 12:00:00 +0000]
# start: native build" and the same with "end:" when the stage passed.
# tools/ci-times.sh reads them back.
kv_stage_line() { echo "== [$(date -u '+%Y-%m-%d %H:%M:%S +0000')] $1: $2"; }
kv_stage_start() { kv_stage_line start "$1"; }
kv_stage_end() { kv_stage_line end "$1"; }

# kv_stage <name> <command...>: the command between its stage's two lines
# (it runs in this shell, so a failing command ends the script under set -e
# before the end line).
kv_stage() {
  local name="$1"
  shift
  kv_stage_start "$name"
  "$@"
  kv_stage_end "$name"
}
