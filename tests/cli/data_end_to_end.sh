#!/bin/sh
# kro-cli import-css and read end to end, on a SQLite data source of the
# test's own: $1 is kro-cli, $2 the SQLite extension library; ODBCINI names
# the odbc.ini this script writes, in XDG_CONFIG_HOME (made anew).
cli=$1
home=$XDG_CONFIG_HOME
rm -rf "$home" && mkdir -p "$home/kro" "$home/css" || exit 1
# isql gets a source without the extension: it is built for the sanitizers.
printf '[%s]\nDriver=SQLite3\nDatabase=%s\nLoadExt=%s\nTimeout=5000\n\n' KRO_E2E_DATA "$home/main.sqlite" "$2" \
    KRO_E2E_DATA_PLAIN "$home/main.sqlite" "" >"$ODBCINI"
printf '[DATA]\nDIR=%s\n' "$home/store" >"$home/kro/KRO.INI"
"$cli" db init main odbc=KRO_E2E_DATA >/dev/null || exit 1
sql() { echo "$1" | isql -b KRO_E2E_DATA_PLAIN >/dev/null || exit 1; }
# kro-cli on the data source; its output, then its errors.
run() {
    "$cli" "$@" odbc=KRO_E2E_DATA >"$home/out" 2>"$home/err"
    status=$?
    cat "$home/out" "$home/err"
    return $status
}
sql "insert into SITE (STA, NGROUPS, LAT, LON, ELEV) values ('ABC', 1, 0, 0, 0)"
sql "insert into SITECHAN (STA, CHAN, NGROUP, CHANINDEX, SPS) values ('ABC', 'BHZ', 1, 0, 2)"

# A wfdisc line of station ABC, channel BHZ, 2 s4 samples: time, samprate, foff.
line() {
    printf '%-7s%-9s%-45s%-18s%-9s%-12s%-17s%-17s%-9s%-3s%-2s%-65s%-33s%-11s%-26s\n' \
        ABC BHZ "$1" 1001.0 2 "$2" 1.0 1.0 - s4 - . abc.w "$3" -
}
printf '\000\000\000\001\000\000\000\002\000\000\000\003\000\000\000\004' >"$home/css/abc.w"

line 1000.0 inf 0 >"$home/css/a.wfdisc"
run import-css "$home/css"
echo "import_infinite_rate=$?"

# Two segments starting within one second keep their own samples.
{ line 1000.0 2.0 0; line 1000.5 2.0 8; } >"$home/css/a.wfdisc"
run import-css "$home/css"
echo "import_same_second=$?"
run read ABC BHZ 999 1010
echo "read=$?"

sql "update FILELIST set SPS=1e300, TQTY=1e300 where CPATH like '%_2.BHZ'"
run read ABC BHZ 999 1010
echo "read_absurd_rate=$?"
