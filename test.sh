#!/bin/sh
# Installs what is missing, builds and runs the whole test suite.
#   ./test.sh [--sanitize] [ctest arguments]
# --sanitize builds in build-sanitize/ with AddressSanitizer and
# UndefinedBehaviorSanitizer and runs the suite there.
# ZORVANT_CMAKE_ARGS adds options to the build's configuration (.ci/run uses
# it for a build that compiles everything once, from nothing).
set -e
cd "$(dirname "$0")"
./scripts/install-deps.sh
build=build
options=""
if [ "${1:-}" = "--sanitize" ]; then
    shift
    build=build-sanitize
    options="-DZORVANT_SANITIZE=ON"
fi
# Compiled objects are kept between builds where ccache is installed.
if [ -z "${CMAKE_CXX_COMPILER_LAUNCHER:-}" ] && command -v ccache >/dev/null; then
    export CMAKE_CXX_COMPILER_LAUNCHER=ccache
fi
# shellcheck disable=SC2086 # the options are words
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo $options ${ZORVANT_CMAKE_ARGS:-}
cmake --build "$build" -j"$(nproc)"
cd "$build"
ctest --output-on-failure -j"$(nproc)" "$@"
