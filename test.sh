#!/bin/sh
# Installs what is missing, builds and runs the whole test suite.
#   ./test.sh [--sanitize] [ctest arguments]
# --sanitize builds in build-sanitize/ with AddressSanitizer and
# UndefinedBehaviorSanitizer and runs the suite there.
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
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo $options
cmake --build "$build" -j"$(nproc)"
cd "$build"
ctest --output-on-failure -j"$(nproc)" "$@"
