# Sourced by scripts/test and scripts/bench: starts a throwaway PostgreSQL
# cluster in a temporary folder (unix socket only, no TCP), run by an
# unprivileged user, stopped and removed when the calling script exits.
# Exports BALCORA_TEST_PGHOST/PGPORT/PGDATABASE/PGUSER for the programs.

pgbin=/usr/lib/postgresql/15/bin
pg_cluster=$(mktemp -d /tmp/balcora-pg.XXXXXX)
chmod 755 "$pg_cluster"
pg_as=()
if [ "$(id -u)" -eq 0 ]; then
  # initdb refuses to run as root: the cluster belongs to the postgres user.
  chown postgres "$pg_cluster"
  pg_as=(runuser -u postgres --)
fi
pg_port=54329
pg_stop() {
  "${pg_as[@]}" "$pgbin/pg_ctl" -D "$pg_cluster/data" -m immediate stop >/dev/null 2>&1 || true
  rm -rf "$pg_cluster"
}
trap pg_stop EXIT

"${pg_as[@]}" "$pgbin/initdb" -D "$pg_cluster/data" -U balcora -A trust -E UTF8 --locale=C.UTF-8 \
  --no-sync >"$pg_cluster/initdb.log" 2>&1 || { cat "$pg_cluster/initdb.log"; exit 1; }
"${pg_as[@]}" "$pgbin/pg_ctl" -D "$pg_cluster/data" -l "$pg_cluster/server.log" -w \
  -o "-c listen_addresses='' -k $pg_cluster -p $pg_port ${BALCORA_PG_OPTIONS:-}" \
  start >/dev/null || { cat "$pg_cluster/server.log"; exit 1; }
"${pg_as[@]}" "$pgbin/createdb" -h "$pg_cluster" -p $pg_port -U balcora balcora_test

export BALCORA_TEST_PGHOST=$pg_cluster BALCORA_TEST_PGPORT=$pg_port
export BALCORA_TEST_PGDATABASE=balcora_test BALCORA_TEST_PGUSER=balcora
