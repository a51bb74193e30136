#!/usr/bin/env bash
# ravelline-render's folders include one way only (docs/tool-layout.md): each
# source names the folders it may include, and a file in a folder never
# includes the command line's files on top. Prints every include that breaks
# the rule and fails when there is one.
set -euo pipefail
root="${1:?usage: tool_layout_test.sh TOOL_DIR}"
declare -A allowed=(
  [top]="studio farm run output scene footage base"
  [studio]="run output scene footage base"
  [farm]="run output scene footage base"
  [run]="output scene footage base"
  [output]="base"
  [scene]="footage base"
  [footage]="base"
  [base]=""
)
broken=0
checked=0
while IFS= read -r -d '' file; do
  relative="${file#"$root"/}"
  checked=$((checked + 1))
  folder=top
  [[ $relative == */* ]] && folder="${relative%%/*}"
  if [[ -z ${allowed[$folder]+set} ]]; then
    echo "$relative: the folder $folder is not in the layout" >&2
    broken=1
    continue
  fi
  while IFS= read -r included; do
    target=top
    [[ $included == */* ]] && target="${included%%/*}"
    [[ $target == "$folder" ]] && continue
    if [[ " ${allowed[$folder]} " != *" $target "* ]]; then
      echo "$relative includes $included: $folder/ may not include ${target/#top/the command line}" >&2
      broken=1
    fi
  done < <(sed -n 's|^#include "tools/ravelline_render/\([^"]*\)".*|\1|p' "$file")
done < <(find "$root" \( -name '*.h' -o -name '*.cpp' -o -name '*.h.in' \) -print0 | sort -z)
if ((checked == 0)); then
  echo "no sources under $root" >&2
  exit 1
fi
exit "$broken"
