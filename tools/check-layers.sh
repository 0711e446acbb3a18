#!/bin/bash
# Checks the layers from the includes: each folder includes only headers of
# the folders below it. From the bottom:
#   common/ < platform/ < document/, engine/ < modules/ < gui/, panels/,
#   hosting/ < registry/ < plugin/, tools/
# Checked here:
# - common/ includes nothing of the other folders; platform/ only common/.
# - No file in common/, platform/, document/, engine/ or modules/ includes a
#   header of gui/, panels/, hosting/, registry/, plugin/ or tools/; none
#   in document/ or engine/ one of modules/.
# - No file outside tests/ includes anything of tests/ (the tools' writers
#   are in tools/writers/, which the tests use too).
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
# usage: tools/check-layers.sh   (prints each upward include; 1 when any)
set -uo pipefail
cd "$(dirname "$0")/.."

# Quoted includes, and angle-bracket includes of the project's folders
# (system headers such as <sys/stat.h> are not ours).
FOLDERS='common|platform|document|engine|modules|gui|panels|hosting|registry|plugin|tools|tests'
includes() {  # file:line:folder/header for every include of ours below $@
  grep -rnoE --include='*.h' --include='*.cpp' --include='*.c' \
    -e '^[[:space:]]*#[[:space:]]*include[[:space:]]*"[^"]+"' \
    -e "^[[:space:]]*#[[:space:]]*include[[:space:]]*<($FOLDERS)/[^>]+>" "$@" |
    sed -E 's/#[[:space:]]*include[[:space:]]*["<]([^">]+)[">]$/\1/; s/:[[:space:]]+/:/'
}

allowed=" ${ALLOWED_IN_DOCUMENT[*]} "
found=0
report() { echo "upward include: $1"; found=1; }

while IFS=: read -r file line header; do
  case "$header" in
    gui/*|panels/*|hosting/*|registry/*|plugin/*|tools/*) ;;
    *) continue ;;
  esac
  if [[ "$file" == document/* && "$allowed" == *" $header "* ]]; then continue; fi
  report "$file:$line: $header"
done < <(includes common platform document engine modules)

while IFS=: read -r file line header; do
  [[ "$header" == modules/* ]] && report "$file:$line: $header"
done < <(includes document engine)

while IFS=: read -r file line header; do
  case "$file:$header" in
    common/*:common/*|platform/*:common/*|platform/*:platform/*) continue ;;
    *:*/*) report "$file:$line: $header" ;;
  esac
done < <(includes common platform)

product=()
for dir in */; do
  [[ "$dir" == tests/ || "$dir" == build/ ]] || product+=("${dir%/}")
done
while IFS=: read -r file line header; do
  [[ "$header" == tests/* ]] && report "$file:$line: $header"
done < <(includes "${product[@]}")

exit $found
