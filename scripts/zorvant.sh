#!/bin/sh
# Starts Zorvant Time Tracker from its installed program folder
# (../lib/zorvant beside this launcher).
#
# A program folder the user may write to (a portable copy) keeps every file
# in it, as the build's program folder does. An installed one keeps each
# user's files in $XDG_DATA_HOME/zorvant (~/.local/share/zorvant): this
# launcher makes that folder and, on the first start, the user's database
# from the installed schema; the program itself never creates a database.
here=$(dirname "$(readlink -f "$0")")
program_dir=$(readlink -f "$here/../lib/zorvant")
if [ -w "$program_dir" ]; then
    data_dir=$program_dir
else
    data_dir=${XDG_DATA_HOME:-$HOME/.local/share}/zorvant
    # The user's own database has its lock files with it (the program sets
    # the same folder).
    [ -n "${FIREBIRD_LOCK:-}" ] || export FIREBIRD_LOCK="$data_dir/lock"
fi
# A folder that cannot be made is reported by the program, which names it.
if mkdir -p "$data_dir/database" 2>/dev/null && [ -w "$data_dir" ] \
    && [ ! -e "$data_dir/database/zorvantdb.fdb" ]; then
    "$program_dir/zorvant-createdb" "$data_dir/database/zorvantdb.fdb" >/dev/null
fi
# The command line (zorvant --import FILE, --help, --version) stays in the
# caller's folder, where FILE is named from; the program finds the user's
# folder itself.
[ "$#" -eq 0 ] || exec "$program_dir/zorvant" "$@"
cd "$data_dir" 2>/dev/null || cd "$HOME"
exec "$program_dir/zorvant"
