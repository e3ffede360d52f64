#!/bin/sh
# kro-cli import of MiniSEED and SAC files end to end, on a SQLite data
# source of the test's own: $1 is kro-cli, $2 the SQLite extension library,
# $3 the folder of outside data; ODBCINI names the odbc.ini this script
# writes, in XDG_CONFIG_HOME (made anew).
cli=$1
data=$3
if [ ! -d "$data/mseed" ]; then echo "the outside data folder $data is absent: skipped"; exit 0; fi
home=$XDG_CONFIG_HOME
rm -rf "$home" && mkdir -p "$home/kro" || exit 1
printf '[%s]\nDriver=SQLite3\nDatabase=%s\nLoadExt=%s\nTimeout=5000\n\n' KRO_E2E_WAVE "$home/main.sqlite" "$2" \
    KRO_E2E_WAVE_PLAIN "$home/main.sqlite" "" >"$ODBCINI"
printf '[DATA]\nDIR=%s\n' "$home/store" >"$home/kro/KRO.INI"
"$cli" db init main odbc=KRO_E2E_WAVE >/dev/null || exit 1
sql() { echo "$1" | isql -b KRO_E2E_WAVE_PLAIN >/dev/null || exit 1; }
run() {
    "$cli" "$@" odbc=KRO_E2E_WAVE >"$home/out" 2>"$home/err"
    status=$?
    cat "$home/out" "$home/err"
    return $status
}
for station in HGN:BHZ BGLD:EHE STA:Q; do
    sta=${station%:*}
    sql "insert into SITE (STA, NGROUPS, LAT, LON, ELEV) values ('$sta', 1, 0, 0, 0)"
    sql "insert into SITECHAN (STA, CHAN, NGROUP, CHANINDEX, SPS) values ('$sta', '${station#*:}', 1, 0, 100)"
done

# A folder of good and bad files: the good are stored, the bad named.
mkdir -p "$home/in" && cp "$data/mseed/test.mseed" "$data/mseed/gaps.mseed" "$data/mseed/not.mseed" \
    "$data/mseed/two_channels.mseed" "$home/in/"
run import "$home/in" >"$home/res"
status=$?
sed "s|$home/in/||" "$home/res"
echo "import_folder=$status"
run import "$data/sac/test.sac.swap"
echo "import_sac=$?"
run read HGN BHZ 1054174402 1054174402.1
echo "read=$?"
run import
echo "usage=$?"

# Station metadata: a StationXML channel adds its station and channel with
# the file's coordinates; a SAC poles-and-zeros file of another location
# code stores its calibration beside it; a file that is neither is refused.
run import-stationxml "$data/response/IRIS_single_channel_with_response.xml"
echo "stationxml=$?"
run import-sacpz "$data/response/IU_ANMO_00_BHZ.sacpz"
echo "sacpz=$?"
run stations | grep ANMO
echo "select count(*) from CALIBRATION where STA='ANMO' and CHAN='BHZ'" | isql -b -d, -x0x20 KRO_E2E_WAVE_PLAIN 2>&1 | grep -E '^ *[0-9]+ *$' | tr -d ' '
run import-sacpz "$data/mseed/not.mseed" >"$home/res"
status=$?
sed "s|$data/||" "$home/res"
echo "refused=$status"
