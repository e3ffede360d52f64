#!/usr/bin/env bash
# Starts kro once for every command id of the command table, as
#   kro --no-splash --screenshot FILE --command ID
# on a scratch copy of the demo (databases, data and KRO.INI of its own in
# a temporary folder; the build and var/ are left as they are), and prints
# one line "ID STATUS" per id: 0 handled, 3 no window handles it, anything
# else a failure (124: still running after a minute). Compare two builds'
# lists to see that a change keeps every handler.
#   scripts/command-sweep.sh [BUILD_DIR]      (default build/release)
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
build=$(cd "${1:-build/release}" && pwd)

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/bin" "$work/home"
cp "$build/bin/kro" "$build/bin/kro-cli" "$work/bin/"
if [ -f "$build/bin/map.pnt" ]; then cp "$build/bin/map.pnt" "$work/bin/"; fi
export XDG_CONFIG_HOME="$work/home"
export ASAN_OPTIONS="${ASAN_OPTIONS:-}:strict_string_checks=0:detect_leaks=0"
source scripts/local-odbc.sh
ext="$build/lib/libkro_sqlite_functions.so"
{
    kro_sqlite_dsn KRO "$work/kro.sqlite" "$ext"
    kro_sqlite_dsn KRO_CSS "$work/kro_css.sqlite" "$ext"
} > "$work/odbc.ini"
kro_use_odbc_ini "$work/odbc.ini"
printf '[DATABASE]\r\nODBC=KRO\r\nUSER=KRO\r\nPASSWORD=ZTQ\r\nODBC_CSS=KRO_CSS\r\nUSER_CSS=KRO\r\nPASSWORD_CSS=ZTQ\r\n' \
    > "$work/bin/KRO.INI"
"$work/bin/kro-cli" db init main odbc=KRO user=KRO >/dev/null
"$work/bin/kro-cli" db init css odbc_css=KRO_CSS user_css=KRO >/dev/null
"$work/bin/kro-cli" demo install --tables demo/tables --data-default "$work/data" >/dev/null

ids=$(sed -n 's/^ *{\([0-9][0-9]*\), ".*/\1/p' src/display/command_map.cpp | sort -un)
export work
xvfb-run -a -s "-screen 0 1600x1000x24" bash -c '
for id in '"$(echo $ids)"'; do
    status=0
    timeout 60 "$work/bin/kro" --no-splash --screenshot "$work/shot.png" --after-ms 100 --command "$id" \
        >/dev/null 2>&1 || status=$?
    echo "$id $status"
done'
