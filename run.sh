#!/usr/bin/env bash
# Installs what is missing, builds the program and starts it.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")"

./scripts/install-deps.sh

build=build/release
# ccache takes paths inside the tree as relative ones and leaves the build
# folder out of its hash, so that another clone of the project reuses what
# this one compiled (the debug information then names the folder of the
# clone that compiled it first).
export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=true
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKRO_BUILD_TESTS=OFF >/dev/null
cmake --build "$build"

# ---- databases: the project-local ODBC configuration and the default
# SQLite databases in var/ (created when missing).
source scripts/local-odbc.sh
kro_default_databases "$build"
# ./run.sh kro-cli ARGS... runs the headless tool in this environment.
if [ "${1:-}" = kro-cli ]; then
    shift
    exec "$build/bin/kro-cli" "$@"
fi
# ---- end of databases

# ---- demo: the demo network and event, installed once into the configured
# databases (var/data unless KRO.INI names a data folder).
"$build/bin/kro-cli" demo install --tables demo/tables --data-default var/data ||
    echo "run.sh: the demo was not installed (message above)" >&2
# ---- end of demo

# ---- travel times: the iasp91 table set, made once from the shipped model
# (with progress) and offered in the settings beside the demo's tables.
iasp91="$PWD/var/tables/iasp91"
if [ ! -f "$iasp91/phaselist" ]; then
    mkdir -p var/tables
    "$build/bin/kro-cli" tables make --model iasp91 --out "$iasp91" \
        --phases P,S,Pn,Pg,Sn,Sg,PcP,ScS,PKiKP,PKPdf,PKPab,PKPbc,PKP,PP,SS,PS,SP,pP,sP,sS,SKS,SKKS,ScP,PcS,Pdiff ||
        echo "run.sh: the iasp91 travel-time tables were not made (message above)" >&2
fi
if [ -f "$iasp91/phaselist" ]; then
    "$build/bin/kro-cli" tables register "iasp91 (tau-p)" "$iasp91" >/dev/null ||
        echo "run.sh: the iasp91 travel-time tables were not named in KRO.INI (message above)" >&2
fi
# ---- end of travel times

# ---- start kro: the workstation, opened on the demo event's channels and
# picks unless arguments are given; without a display it runs under Xvfb.
if [ $# -eq 0 ]; then
    set -- --channel-list "Demo event" --event 20210612031742
    # The demo's picks when the event has none saved in the database yet.
    if [ -f var/data/demo/demo.arr ]; then
        set -- "$@" --phases "$PWD/var/data/demo/demo.arr"
    fi
fi
if [ -z "${DISPLAY:-}" ]; then
    echo "run.sh: no DISPLAY is set; starting kro on a virtual X server (xvfb-run, 1600x1000)." >&2
    exec xvfb-run -a -s "-screen 0 1600x1000x24" "$build/bin/kro" "$@"
fi
exec "$build/bin/kro" "$@"
# ---- end of start kro
