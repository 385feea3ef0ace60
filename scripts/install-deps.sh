#!/bin/sh
# Installs the Debian packages the build, the program and its tests need.
# Only what is missing is installed, so a second run costs almost nothing.
set -e
PACKAGES="cmake g++ make qt6-base-dev qt6-base-dev-tools qt6-charts-dev libqt6opengl6-dev qt6-svg-dev libqt6sql6-ibase libqt6svg6 \
firebird3.0-server-core firebird3.0-server firebird3.0-utils libfbclient2 firebird-dev \
libzip-dev libicu-dev libxss-dev poppler-utils xvfb xauth dbus-daemon ccache dpkg-dev desktop-file-utils"
MISSING=""
for p in $PACKAGES; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        MISSING="$MISSING $p"
    fi
done
if [ -n "$MISSING" ]; then
    if [ "$(id -u)" != "0" ]; then
        echo "Missing packages:$MISSING (run as root to install them)" >&2
        exit 1
    fi
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -q
    apt-get install -y -q --no-install-recommends $MISSING
fi
