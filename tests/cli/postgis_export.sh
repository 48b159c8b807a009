#!/usr/bin/env bash
# Exports PostGIS tables with curved and holed geometries, and the addresses they point at (a table without
# geometry), through a PG: connection string, from a private PostgreSQL server: its own data directory and
# socket under a temporary directory, no TCP port, run by an unprivileged user (created when the test
# runs as root), stopped at the end whatever happens.
# Then the worked example of docs/gis-sources.md: its GeoPackage (written by MAKE_EXAMPLE) loaded into the
# schema ewid with ogr2ogr, as a user would, and exported through its mapping with schemas=ewid must give
# the records the GeoPackage gives.
# Usage: postgis_export.sh TOOL DATA_DIR MAKE_EXAMPLE (DATA_DIR holds swde-id.ini and gis/).
# SWDE20_PG_BINDIR may name the server's binaries; else pg_config's, else the newest of the Debian layout.
# Without a server the test is skipped.
set -euo pipefail
tool=$(realpath "$1")
data=$(realpath "$2")
make_example=$(realpath "$3")

find_bindir() {
    local dir
    for dir in "${SWDE20_PG_BINDIR:-}" "$(pg_config --bindir 2>/dev/null || true)" \
        $(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V -r); do
        if [[ -n $dir && -x $dir/initdb && -x $dir/pg_ctl && -x $dir/psql ]]; then
            echo "$dir"
            return
        fi
    done
}
bindir=$(find_bindir)
if [[ -z $bindir ]]; then
    echo "SKIPPED: PostgreSQL server binaries are not installed"
    exit 0
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/swde20-pg.XXXXXX")
chmod 755 "$work"
as_user=()
if [[ $(id -u) -eq 0 ]]; then
    # The server refuses to run as root.
    user=swde20test
    # Another run may create the user at the same moment.
    id -u "$user" >/dev/null 2>&1 || useradd --system --no-create-home --shell /usr/sbin/nologin "$user" \
        2>/dev/null || id -u "$user" >/dev/null
    as_user=(runuser -u "$user" --)
else
    user=$(id -un)
fi
pgdata=$work/data
sock=$work/sock
out=$work/out

cleanup() {
    local status=$?
    if [[ -f $pgdata/postmaster.pid ]]; then
        "${as_user[@]}" timeout 60 "$bindir/pg_ctl" -D "$pgdata" -m immediate -w -t 30 stop >/dev/null 2>&1 || true
    fi
    if [[ $status -ne 0 && -f $work/server.log ]]; then
        echo "--- server log"
        tail -n 30 "$work/server.log" || true
    fi
    rm -rf "$work"
    exit $status
}
trap cleanup EXIT
trap 'exit 130' INT TERM

mkdir -p "$pgdata" "$sock" "$out"
if [[ ${#as_user[@]} -gt 0 ]]; then
    chown "$user" "$pgdata" "$sock" "$work"
fi
cd "$work"

# Every step has a time limit, so the cleanup runs within the test's own timeout.
"${as_user[@]}" timeout 120 "$bindir/initdb" -D "$pgdata" -U "$user" --auth=trust --no-locale -E UTF8 >/dev/null
"${as_user[@]}" timeout 90 "$bindir/pg_ctl" -D "$pgdata" -l "$work/server.log" -w -t 60 \
    -o "-c listen_addresses='' -c unix_socket_directories='$sock' -c fsync=off" start >/dev/null
psql() {
    "${as_user[@]}" timeout 60 "$bindir/psql" -X -q -v ON_ERROR_STOP=1 -h "$sock" -U "$user" "$@"
}
psql -d postgres -c "CREATE DATABASE ewid"
# Read by this shell: the server's user may not reach the source tree.
psql -d ewid <"$data/gis/postgis.sql"

cp "$data/gis/swde.ini" "$data/swde-id.ini" "$out/"
run() {
    (cd "$out" && timeout 60 "$tool" -c swde.ini -o out.swd --coord-sys 2000-6 --timestamp 2015-03-07T09:05:03 \
        "$@" "PG:dbname=ewid host=$sock user=$user")
}

# compare EXPECTED: out.swd must be the file gis/EXPECTED (SWDE20_UPDATE_GOLDEN rewrites it).
compare() {
    if ! cmp -s "$data/gis/$1" "$out/out.swd"; then
        if [[ -n ${SWDE20_UPDATE_GOLDEN:-} ]]; then
            cp "$out/out.swd" "$data/gis/$1"
            echo "updated $data/gis/$1"
        else
            echo "out.swd differs from gis/$1:"
            diff <(tr -d '\r' <"$data/gis/$1") <(tr -d '\r' <"$out/out.swd") || true
            exit 1
        fi
    fi
}

run --layer G5DZE --layer G5PZG --layer G5ADR
compare postgis.swd

# The attribute filter reaches the server through OGR, Polish letters and all.
run --layer G5DZE --where "\"G5NOS\" = 'Księga Łąkowa'" 2>"$out/stderr.txt"
grep -q "1 object read, 1 exported" "$out/stderr.txt" || { cat "$out/stderr.txt"; exit 1; }
grep -q "^RO,,G5DZE,DZ.3,," "$out/out.swd" || { echo "DZ.3 missing"; exit 1; }

# The worked example: ogr2ogr makes the names lower case (the mapping's "ID" finds the column id) and
# copies QGIS's style table too; the table without geometry is read because the mapping names it.
"$make_example" "$work/precinct.gpkg"
psql -d ewid -c "CREATE SCHEMA ewid"
timeout 120 ogr2ogr -f PostgreSQL "PG:dbname=ewid host=$sock user=$user" "$work/precinct.gpkg" -lco SCHEMA=ewid
worked=$out/worked
mkdir -p "$worked"
cp "$data/gis/worked/swde.ini" "$data/gis/worked/swde-id.ini" "$data/gis/worked/mapping.toml" "$worked/"
(cd "$worked" && timeout 60 "$tool" -c swde.ini -o ../out.swd --coord-sys 2000-6 --timestamp 2015-03-07T09:05:03 \
    --map mapping.toml "PG:dbname=ewid host=$sock user=$user schemas=ewid") 2>"$out/stderr.txt" ||
    { cat "$out/stderr.txt"; exit 1; }
grep -q "10 objects read, 10 exported, 0 rejected, 0 input features skipped, 0 warnings" "$out/stderr.txt" ||
    { cat "$out/stderr.txt"; exit 1; }
compare worked/precinct.swd
echo "PostGIS exports match gis/postgis.swd and gis/worked/precinct.swd"
