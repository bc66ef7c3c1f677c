# Sourced by tests/e2e/primeirodia.sh and scripts/run: the peers a terminal
# meets on one machine, each on loopback, each stopped by `pares_para`.
#   pares_inicio PASTA             where the peers keep their files
#   pares_impressora               a raw CUPS queue BALCAO80 whose jobs land in
#                                  PASTA/impressora/trabalho-NNN.prn
#   pares_sefaz BIN PORTA CNPJ     the SEFAZ simulator (PORTA 0: any free port)
#   pares_sefaz_para / pares_sefaz_volta   unreachable, then back on the same port
#                                  with the same training certificate
#   pares_tef BIN PASTA_TEF        the simulated TEF client, approving
#   pares_x                        a virtual X server; exports DISPLAY
#   pares_define_path DBLOCAL c=v  a terminal's settings, bound
# Every process started is remembered and `pares_para` ends them by their id.

pares_pids=()
pares_dir=
pares_sefaz_porta=
pares_sefaz_bin=

pares_inicio() {
  pares_dir=$1
  mkdir -p "$pares_dir"
}

pares_lembra() { pares_pids+=("$1"); }

pares_para() {
  local pid
  for pid in "${pares_pids[@]}"; do
    kill "$pid" 2>/dev/null || true
  done
  for pid in "${pares_pids[@]}"; do
    for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    kill -9 "$pid" 2>/dev/null || true
  done
  pares_pids=()
}

# Polls `comando` until it succeeds, for at most `segundos`.
espera() {
  local segundos=$1; shift
  local fim=$((SECONDS + segundos))
  until "$@"; do
    [ "$SECONDS" -lt "$fim" ] || return 1
    sleep 0.1
  done
}

porta_escuta() { (exec 3<>"/dev/tcp/$1/$2") 2>/dev/null; }

# A loopback printer: every connection becomes one job file.
pares_ouvinte() {
  local pasta=$1
  mkdir -p "$pasta"
  perl -MIO::Socket::INET -e '
    my $dir = shift;
    my $s = IO::Socket::INET->new(LocalAddr => "127.0.0.1", LocalPort => 0, Listen => 5, ReuseAddr => 1)
      or die "listener: $!";
    open(my $p, ">", "$dir/porta.tmp") or die; print $p $s->sockport; close $p;
    rename "$dir/porta.tmp", "$dir/porta";
    my $n = 0;
    while (my $c = $s->accept) {
      my $dados = "";
      while (sysread($c, my $b, 65536)) { $dados .= $b }
      close $c;
      my $f = sprintf("%s/trabalho-%03d.prn", $dir, ++$n);
      open(my $o, ">:raw", "$f.tmp") or die; print $o $dados; close $o;
      rename "$f.tmp", $f;
    }' "$pasta" &
  pares_lembra $!
  espera 10 test -s "$pasta/porta"
}

# A private CUPS scheduler (its own folders, a loopback port) with the raw
# queue BALCAO80 pointing at the loopback printer. Exports CUPS_SERVER.
pares_impressora() {
  local d=$pares_dir/cups
  command -v cupsd >/dev/null || [ -x /usr/sbin/cupsd ] || { echo "cupsd is not installed"; return 1; }
  [ -x /usr/lib/cups/backend/socket ] || { echo "the CUPS socket backend is not installed"; return 1; }
  pares_ouvinte "$pares_dir/impressora" || return 1
  mkdir -p "$d"
  chmod 755 "$pares_dir" "$d"
  local p
  for p in spool tmp cache state log; do mkdir -p "$d/$p"; chmod 777 "$d/$p"; done
  local porta
  porta=$(perl -MIO::Socket::INET -e 'print IO::Socket::INET->new(LocalAddr=>"127.0.0.1",LocalPort=>0,Listen=>1)->sockport')
  cat >"$d/cupsd.conf" <<EOF
Listen 127.0.0.1:$porta
ServerName 127.0.0.1
LogLevel warn
DefaultAuthType None
DefaultEncryption Never
Browsing No
<Location />
  Order allow,deny
  Allow all
</Location>
<Policy default>
  <Limit All>
    Order deny,allow
    Allow all
  </Limit>
</Policy>
EOF
  cat >"$d/cups-files.conf" <<EOF
ServerRoot $d
RequestRoot $d/spool
TempDir $d/tmp
CacheDir $d/cache
StateDir $d/state
ErrorLog $d/log/error_log
AccessLog $d/log/access_log
PageLog $d/log/page_log
ServerBin /usr/lib/cups
DataDir /usr/share/cups
EOF
  PATH=$PATH:/usr/sbin cupsd -f -c "$d/cupsd.conf" -s "$d/cups-files.conf" >"$d/log/cupsd.out" 2>&1 &
  pares_lembra $!
  espera 15 porta_escuta 127.0.0.1 "$porta" || { echo "cupsd did not come up"; cat "$d/log/cupsd.out"; return 1; }
  export CUPS_SERVER=127.0.0.1:$porta
  PATH=$PATH:/usr/sbin lpadmin -h "$CUPS_SERVER" -p BALCAO80 -E \
    -v "socket://127.0.0.1:$(cat "$pares_dir/impressora/porta")" -m raw
}

# The SEFAZ simulator with a training certificate for the shop's CNPJ
# (treino.pfx, its password in $pares_dir/sefaz/senha), every request's
# message kept in $pares_dir/sefaz/pedidos, its log in sefaz.log.
pares_sefaz() {
  pares_sefaz_bin=$1
  local porta=$2 cnpj=$3 d=$pares_dir/sefaz
  mkdir -p "$d/pedidos"
  # Each start has a log of its own (the previous one is kept beside it): the
  # port is read from the line this simulator writes, never from an earlier run's.
  [ -f "$d/sefaz.log" ] && mv -f "$d/sefaz.log" "$d/sefaz.anterior.log"
  [ -s "$d/senha" ] || (umask 077; head -c 12 /dev/urandom | od -An -tx1 | tr -d ' \n' >"$d/senha")
  # A throwaway password of a throwaway certificate: it never leaves this folder.
  "$pares_sefaz_bin" --pasta "$d" --porta "$porta" --pedidos "$d/pedidos" \
    --certificado-treino "LOJA DE TREINO:$cnpj" --senha "$(cat "$d/senha")" >"$d/sefaz.log" 2>&1 &
  pares_sefaz_pid=$!
  pares_lembra $pares_sefaz_pid
  espera 20 grep -qs 'SEFAZ simulada em' "$d/sefaz.log" || { echo "the SEFAZ simulator did not start"; cat "$d/sefaz.log"; return 1; }
  pares_sefaz_porta=$(grep -o 'https://127.0.0.1:[0-9]*' "$d/sefaz.log" | tail -1 | sed 's/.*://')
}

pares_sefaz_para() {
  kill "$pares_sefaz_pid" 2>/dev/null || true
  espera 10 bash -c "! kill -0 $pares_sefaz_pid 2>/dev/null"
}

# Back on the same port, accepting the same training certificate.
pares_sefaz_volta() {
  local d=$pares_dir/sefaz n
  n=$(grep -c 'SEFAZ simulada em' "$d/sefaz.log")
  "$pares_sefaz_bin" --pasta "$d" --porta "$pares_sefaz_porta" --pedidos "$d/pedidos" \
    --autoridades "$d/ac-treino.pem" >>"$d/sefaz.log" 2>&1 &
  pares_sefaz_pid=$!
  pares_lembra $pares_sefaz_pid
  espera 20 bash -c "[ \$(grep -c 'SEFAZ simulada em' '$d/sefaz.log') -gt $n ]" || { echo "the SEFAZ simulator did not come back"; return 1; }
}

# The TEF exchange folder with the simulated client's scenario: approve.
pares_tef() {
  local pasta=$2
  mkdir -p "$pasta/req" "$pasta/resp"
  printf 'resposta=aprova\nnsu=000777001\nautorizacao=AUT123\nbandeira=MASTERCARD\n' >"$pasta/cenario.ini"
}

# Sets columns of a terminal's `path` row with bound values (values never on a
# command line): pares_define_path DBLOCAL col=value ...
pares_define_path() {
  local db=$1 sql="" par c v
  shift
  for par in "$@"; do
    c=${par%%=*} v=${par#*=}
    sql+=".parameter set @$c '${v//\'/\'\'}'"$'\n'
    sql+="UPDATE path SET $c=@$c;"$'\n'
  done
  sqlite3 -batch "$db" <<<"$sql"
}

# A virtual X server on a free display; exports DISPLAY.
pares_x() {
  local f=$pares_dir/x.display
  rm -f "$f"
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$f" >"$pares_dir/xvfb.log" 2>&1 &
  pares_lembra $!
  espera 15 test -s "$f" || { echo "Xvfb did not start"; cat "$pares_dir/xvfb.log"; return 1; }
  export DISPLAY=:$(head -1 "$f")
}
