#!/bin/bash
# Installs the program into a temporary prefix and starts the installed
# program as two users whose homes are temporary folders, the way a desktop
# starts it: each user's files appear in their own data folder and nothing
# is written under the prefix. Builds the Debian package and checks its
# control data.
#   install_test.sh <build folder>
set -u
build=$(readlink -f "$1")
fail() { echo "FAIL: $*" >&2; exit 1; }

work=$(mktemp -d)
cleanup() {
    pkill -9 -f "$work/prefix/lib/zorvant/zorvant" 2>/dev/null
    chmod -R u+w "$work" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
chmod 755 "$work"
prefix=$work/prefix

cmake --install "$build" --prefix "$prefix" >/dev/null || fail "cmake --install"
for file in bin/zorvant lib/zorvant/zorvant lib/zorvant/zorvant-createdb lib/zorvant/gbak \
    lib/zorvant/reports/listtimesheets_a4.frf lib/zorvant/reports/listclients_ltr.frf \
    lib/zorvant/TEMPCLIENT.SQL lib/zorvant/TEMPPROJECT.SQL lib/zorvant/status.txt \
    lib/zorvant/zorvant.html share/applications/zorvant.desktop \
    share/icons/hicolor/scalable/apps/zorvant.svg share/icons/hicolor/48x48/apps/zorvant.png \
    share/icons/hicolor/128x128/apps/zorvant.png; do
    [ -e "$prefix/$file" ] || fail "$file is not installed"
done
desktop-file-validate "$prefix/share/applications/zorvant.desktop" || fail "desktop entry"

# Starts the installed program as a user until it has shown its window, then
# ends the session as a logout does; prints the user's data folder.
run_as() {
    local user=$1 home=$work/home-$1
    mkdir -p "$home" && chown "$user" "$home"
    setpriv --reuid="$user" --regid="$(id -g "$user")" --clear-groups \
        env -i HOME="$home" PATH=/usr/bin:/bin QT_QPA_PLATFORM=offscreen \
        "$prefix/bin/zorvant" >"$work/$user.log" 2>&1 &
    echo "$home/.local/share/zorvant"
}

if [ "$(id -u)" != 0 ] || ! command -v setpriv >/dev/null; then
    echo "SKIP: starting the program as other users needs root and setpriv"
else
    chmod -R a-w "$prefix"
    touch "$work/before"
    sleep 1
    first=$(run_as nobody)
    second=$(run_as daemon)
    for data in "$first" "$second"; do
        for _ in $(seq 100); do
            [ -e "$data/zorvant.xml" ] && [ -e "$data/columnwidths.ini" ] && break
            sleep 0.2
        done
    done
    sleep 1
    pkill -TERM -f "$prefix/lib/zorvant/zorvant"
    for _ in $(seq 50); do
        pgrep -f "$prefix/lib/zorvant/zorvant" >/dev/null || break
        sleep 0.2
    done
    pgrep -f "$prefix/lib/zorvant/zorvant" >/dev/null && fail "the program did not end"
    for data in "$first" "$second"; do
        for file in zorvant.xml database/zorvantdb.fdb mainform.xml columnwidths.ini \
            TEMPCLIENT.SQL TEMPPROJECT.SQL status.txt; do
            [ -e "$data/$file" ] || { cat "$work"/*.log; fail "$data/$file is missing"; }
        done
        grep -q "<DataLocation>$data/database/</DataLocation>" "$data/zorvant.xml" \
            || fail "the database is not in the user's folder: $(cat "$data/zorvant.xml")"
    done
    [ "$(stat -c %U "$first/zorvant.xml")" = nobody ] || fail "the first user's files are not theirs"
    [ "$(stat -c %U "$second/zorvant.xml")" = daemon ] || fail "the second user's files are not theirs"
    written=$(find "$prefix" -newer "$work/before")
    [ -z "$written" ] || fail "written under the prefix: $written"
fi

# The Debian package and its dependencies.
(cd "$build" && cpack -G DEB -B "$work/package" >/dev/null) || fail "cpack"
package=$(ls "$work"/package/zorvant_*.deb) || fail "no package"
info=$(dpkg-deb --info "$package")
for dependency in firebird3.0-server-core firebird3.0-utils libqt6sql6-ibase libfbclient2 libqt6widgets6; do
    echo "$info" | grep -q "Depends:.*$dependency" || fail "the package does not depend on $dependency"
done
dpkg-deb --contents "$package" | grep -q "usr/share/applications/zorvant.desktop" || fail "package contents"
echo "PASS"
