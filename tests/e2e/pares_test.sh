#!/usr/bin/env bash
# The peers of scripts/run started twice in a row in one folder, as an
# installer starts the demo a second time: each start must find its own
# SEFAZ simulator, never the port an earlier run's simulator had.
#
#   pares_test.sh BIN_DIR SOURCE_DIR
set -euo pipefail
bin=$1 fonte=$2
source "$fonte/tests/e2e/pares.sh"
tmp=$(mktemp -d /tmp/balcora-pares.XXXXXX)
trap 'pares_para; rm -rf "$tmp"' EXIT
pares_inicio "$tmp"

portas=()
for vez in 1 2; do
  pares_sefaz "$bin/sefazfalsa" 0 12345678000195 || { echo "FAILED: start $vez"; exit 1; }
  porta_escuta 127.0.0.1 "$pares_sefaz_porta" ||
    { echo "FAILED: start $vez reads port $pares_sefaz_porta, where nothing listens"; cat "$tmp/sefaz/sefaz.log"; exit 1; }
  kill -0 "$pares_sefaz_pid" || { echo "FAILED: start $vez: the simulator ended"; exit 1; }
  portas+=("$pares_sefaz_porta")
  pares_para
  # The port is free again: a start that read this one would reach nothing.
  espera 10 bash -c "! (exec 3<>/dev/tcp/127.0.0.1/$pares_sefaz_porta) 2>/dev/null" ||
    { echo "FAILED: the first simulator still listens"; exit 1; }
done
[ -s "$tmp/sefaz/sefaz.anterior.log" ] || { echo "FAILED: the earlier run's log was not kept"; exit 1; }
echo "ok: ports ${portas[*]}"
