#!/usr/bin/env bash
# Starts kro once for every command id of the command table, as
#   kro --no-splash --screenshot FILE --command ID
# on the databases and demo that ./run.sh prepares, and prints one line
# "ID STATUS" per id: 0 handled, 3 no window handles it, anything else a
# failure (124: still running after a minute). Compare two builds' lists
# to see that a change keeps every handler.
#   scripts/command-sweep.sh [BUILD_DIR]      (default build/release)
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
build=${1:-build/release}

home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
export XDG_CONFIG_HOME="$home"
export ASAN_OPTIONS="${ASAN_OPTIONS:-}:strict_string_checks=0:detect_leaks=0"
source scripts/local-odbc.sh
kro_default_databases "$build" >/dev/null
"$build/bin/kro-cli" demo install --tables demo/tables --data-default var/data >/dev/null 2>&1 || true

ids=$(sed -n 's/^ *{\([0-9][0-9]*\), ".*/\1/p' src/display/command_map.cpp | sort -un)
export build home
xvfb-run -a -s "-screen 0 1600x1000x24" bash -c '
for id in '"$(echo $ids)"'; do
    status=0
    timeout 60 "$build/bin/kro" --no-splash --screenshot "$home/shot.png" --after-ms 100 --command "$id" \
        >/dev/null 2>&1 || status=$?
    echo "$id $status"
done'
