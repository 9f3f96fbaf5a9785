#!/usr/bin/env bash
# A throw-away PostgreSQL cluster for the tests and benchmarks:
#   scripts/pgcluster.sh start DIR [SETUP]
#                                    initdb in DIR/data, a server listening only
#                                    on a Unix socket in DIR (PGHOST=DIR),
#                                    trust authentication for the user postgres;
#                                    with the path of ziriru-setup, also the
#                                    database zr_template (the program's tables,
#                                    Admin without a password) the tests copy
#   scripts/pgcluster.sh stop DIR    stops it and removes DIR
#   scripts/pgcluster.sh halt DIR    stops the server (fast shutdown: open
#                                    sessions are ended), keeping its data
#   scripts/pgcluster.sh resume DIR  starts a halted server again
# As root (CI) the server runs as the unprivileged user nobody, since
# PostgreSQL refuses to run as root. Fails when the server binaries are missing.
set -euo pipefail

cmd=${1:-}
dir=${2:-}
if [ -z "$cmd" ] || [ -z "$dir" ]; then
    echo "usage: $0 start|stop|halt|resume DIR" >&2
    exit 2
fi

bindir=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1 || true)
if [ -z "$bindir" ] || [ ! -x "$bindir/initdb" ]; then
    echo "pgcluster: PostgreSQL server binaries not found (Debian package postgresql)" >&2
    exit 1
fi

as_owner() {
    if [ "$(id -u)" -eq 0 ]; then
        runuser -u nobody -- "$@"
    else
        "$@"
    fi
}

case "$cmd" in
start)
    if [ -f "$dir/data/postmaster.pid" ]; then
        as_owner "$bindir/pg_ctl" -D "$dir/data" -m immediate -w stop >/dev/null 2>&1 || true
    fi
    rm -rf "$dir"
    mkdir -p "$dir"
    if [ "$(id -u)" -eq 0 ]; then
        chown nobody "$dir"
    fi
    as_owner "$bindir/initdb" -D "$dir/data" --auth=trust -U postgres --encoding=UTF8 \
        --locale=C.UTF-8 >"$dir/initdb.log" 2>&1 || {
        cat "$dir/initdb.log" >&2
        exit 1
    }
    as_owner "$bindir/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w \
        -o "-k $dir -c listen_addresses= -c fsync=off -c synchronous_commit=off -c max_connections=200" \
        start >/dev/null || {
        cat "$dir/server.log" >&2
        exit 1
    }
    setup=${3:-}
    if [ -n "$setup" ]; then
        "$bindir/createdb" -h "$dir" -U postgres zr_template
        "$setup" --engine postgresql --connection "host=$dir dbname=zr_template user=postgres" \
            --admin-password "" >/dev/null
    fi
    echo "pgcluster: started, PGHOST=$dir"
    ;;
stop)
    if [ -f "$dir/data/postmaster.pid" ]; then
        as_owner "$bindir/pg_ctl" -D "$dir/data" -m fast -w stop >/dev/null || true
    fi
    rm -rf "$dir"
    echo "pgcluster: stopped"
    ;;
halt)
    as_owner "$bindir/pg_ctl" -D "$dir/data" -m fast -w stop >/dev/null
    ;;
resume)
    as_owner "$bindir/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w \
        -o "-k $dir -c listen_addresses= -c fsync=off -c synchronous_commit=off -c max_connections=200" \
        start >/dev/null
    ;;
*)
    echo "usage: $0 start|stop|halt|resume DIR" >&2
    exit 2
    ;;
esac
