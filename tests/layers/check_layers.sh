#!/bin/sh
# Checks the layers of the source: an include goes down the layer list, never
# up, and the programs of the GUI-less layers need no Qt Gui.
# Usage: check_layers.sh <source dir> <program>...
set -u
src="$1/src"
shift
status=0

# The layers from the bottom; the report engine lies below the report files.
# A file in no layer, or an include of a layer above the file's, is named.
(cd "$src" && find . \( -name '*.h' -o -name '*.cpp' \) -print | sed 's|^\./||' | sort |
    xargs grep -H '^#include "' /dev/null) | awk -F: '
function rank(path) {
    if (path ~ /^core\//) return 1
    if (path ~ /^settings\//) return 2
    if (path ~ /^data\//) return 3
    if (path ~ /^reports\/engine\//) return 4
    if (path ~ /^reports\//) return 5
    if (path ~ /^framework\//) return 6
    if (path ~ /^screens\//) return 7
    if (path ~ /^timer\//) return 8
    if (path ~ /^app\//) return 9
    return 0
}
{
    target = $2
    sub(/^#include "/, "", target)
    sub(/".*/, "", target)
    if (rank($1) == 0) { print $1 " lies in no layer"; bad = 1 }
    else if (rank(target) > rank($1)) { print $1 " includes " target " from a layer above it"; bad = 1 }
}
END { exit bad }' || status=1

for program in "$@"; do
    if readelf -d "$program" | grep -q 'libQt6\(Gui\|Widgets\|PrintSupport\)'; then
        echo "$program needs Qt Gui"
        status=1
    fi
done

[ $status = 0 ] && echo "layers in order"
exit $status
