#!/bin/bash
# Prints the minutes of each stage of a CI log (the stage lines
# tools/test-all.sh writes), in the order the stages started, and the time
# from the first start to the last line read. A stage that started and never
# ended (it failed, or the log was cut) is shown as unfinished. Text before
# a stage line (a CI runner's own time stamps) is skipped.
# usage: tools/ci-times.sh [log]   (standard input without one)
set -euo pipefail
LOG="${1:--}"
pattern='== \[([0-9]{4}-[0-9]{2}-[0-9]{2} [0-9:]{8} [+-][0-9]{4})\] (start|end): (.+)$'
declare -A started=() ended=()
order=()
first="" last=""
while IFS= read -r line; do
  [[ "$line" =~ $pattern ]] || continue
  at="$(date -d "${BASH_REMATCH[1]}" +%s)"
  kind="${BASH_REMATCH[2]}"
  name="${BASH_REMATCH[3]}"
  [ -n "$first" ] || first="$at"
  last="$at"
  if [ "$kind" = start ]; then
    [ -n "${started[$name]+x}" ] || order+=("$name")
    started[$name]="$at"
    unset "ended[$name]"
  else
    ended[$name]="$at"
  fi
done < <(cat -- "$LOG")
if [ ${#order[@]} -eq 0 ]; then
  echo "ci-times: no stage lines in ${1:-standard input}" >&2
  exit 1
fi
minutes() { awk -v s="$1" 'BEGIN { printf "%6.1f", s / 60 }'; }
for name in "${order[@]}"; do
  if [ -n "${ended[$name]+x}" ]; then
    printf '%s min  %s\n' "$(minutes $((ended[$name] - started[$name])))" "$name"
  else
    printf '%s min  %s (unfinished)\n' "$(minutes $((last - started[$name])))" "$name"
  fi
done
printf '%s min  all\n' "$(minutes $((last - first)))"
