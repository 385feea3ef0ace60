#!/bin/sh
# Installs what is missing, builds, prepares the program folder and starts
# the program from it.
set -e
cd "$(dirname "$0")"
./scripts/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j"$(nproc)" --target zorvant zorvant-createdb
# The program never creates its database: make it from the schema when absent.
./build/tools/zorvant-createdb build/program/database/zorvantdb.fdb
cd build/program
exec ./zorvant
