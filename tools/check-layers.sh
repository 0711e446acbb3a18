#!/bin/bash
# Checks the layers from the includes: each folder includes only headers of
# its own layer and of the layers below it. From the bottom:
#   1 common/   2 platform/   3 document/, engine/   4 modules/
#   5 gui/, panels/, hosting/   6 registry/   7 plugin/, tools/
# The folders of one layer may include each other's headers (document/ and
# engine/ do, and gui/, panels/ and hosting/). tests/ is beside the layers:
# it may include any of them, and no file outside tests/ includes anything
# of tests/ (the tools' writers are in tools/writers/, which the tests use
# too). An include is read as the compiler finds it: beside its file
# ("../registry/x.h" too), else from the root.
# One exception: documents make their own views (CreateView, DecorateView,
# the program list they paint), so document/ may include these gui/ headers
# and no other:
ALLOWED_IN_DOCUMENT=(
  gui/visual_ob.h            # the view a document makes and decorates
  gui/visual_state.h         # releasing the pointer capture after a click
  gui/skins/skin_manager.h   # the skin the views are drawn in
  gui/skins/skin_info.h      # a skin's name and folder
  gui/skins/scoped_skin_font.h  # a skin font selected while painting
)
# usage: tools/check-layers.sh [root]   (the tree to check, this one without
# it; prints each upward include, exits 1 when there is any)
set -uo pipefail
cd "${1:-$(dirname "$0")/..}" || exit 2

declare -A LAYER=([common]=1 [platform]=2 [document]=3 [engine]=3 [modules]=4
                  [gui]=5 [panels]=5 [hosting]=5 [registry]=6 [plugin]=7 [tools]=7)
declare -A OURS=([tests]=1)
for folder in "${!LAYER[@]}"; do OURS[$folder]=1; done
FOLDERS="$(IFS='|'; echo "${!OURS[*]}")"

# Every folder but tests/ (which may include anything) and build/.
sources=()
for dir in */; do
  [[ "$dir" == build/ || "$dir" == tests/ ]] || sources+=("${dir%/}")
done
# file:line:header for every quoted include, and every angle-bracket include
# of the project's folders (system headers such as <sys/stat.h> are not ours).
includes() {
  grep -rnoE --include='*.h' --include='*.cpp' --include='*.c' --include='*.rc' --include='*.rc.in' \
    -e '^[[:space:]]*#[[:space:]]*include[[:space:]]*"[^"]+"' \
    -e "^[[:space:]]*#[[:space:]]*include[[:space:]]*<($FOLDERS)/[^>]+>" "${sources[@]}" |
    sed -E 's/#[[:space:]]*include[[:space:]]*["<]([^">]+)[">]$/\1/; s/:[[:space:]]+/:/'
}

allowed=" ${ALLOWED_IN_DOCUMENT[*]} "
found=0
report() { echo "upward include: $1"; found=1; }

while IFS=: read -r file line header; do
  from="${file%%/*}"
  # As the compiler looks: beside the including file first, then from the
  # root; one that leaves the tree, or names none of our folders, is not ours.
  path="$header" to="${header%%/*}"
  if [[ "$header" != */* || -z "${OURS[$to]:-}" || -f "${file%/*}/$header" ]]; then
    path="$(realpath -m --relative-to=. -- "${file%/*}/$header")" to="${path%%/*}"
    [[ "$path" == */* && -n "${OURS[$to]:-}" ]] || continue
  fi
  if [ "$to" = tests ]; then
    report "$file:$line: $header (only tests/ includes tests/)"
    continue
  fi
  [ -n "${LAYER[$from]:-}" ] || continue
  (( LAYER[$to] > LAYER[$from] )) || continue
  if [[ "$from" == document && "$allowed" == *" $path "* ]]; then continue; fi
  report "$file:$line: $header ($from/ is layer ${LAYER[$from]}, $to/ layer ${LAYER[$to]})"
done < <(includes)

exit $found
