# The shop of the end-to-end scenarios, sourced by each of them after it set
# `modo` (pg|sqlite), `bin`, `fonte` and `artefatos`: the peers on loopback
# (a virtual X server, a private CUPS whose raw queue's bytes are captured,
# the SEFAZ simulator, the TEF client and, on PostgreSQL, the shop's server
# with its file service), the demo shop's working folder with their
# settings, the products an operator sells, and the helpers that drive the
# terminal by key events and read the databases.
# pg: the shop's database in the test cluster (BALCORA_TEST_PG*), created by
# `balcora-admin init` and filled by `balcora-admin demo-data`, the terminal
# on a server with `balcora-fileservice`; sqlite: `banco` as local files.
# Exits 77 (skipped) when a tool or the NF-e schemas are missing.
pula() { echo "SKIPPED: $*"; exit 77; }

for t in Xvfb xdotool import sqlite3 perl xmllint; do
  command -v "$t" >/dev/null || pula "$t is not installed (scripts/setup installs it)"
done
[ -n "${BALCORA_NFE_SCHEMAS:-}" ] && [ -f "$BALCORA_NFE_SCHEMAS/nfe_v4.00.xsd" ] ||
  pula "the NF-e schemas are not available (BALCORA_NFE_SCHEMAS; scripts/schemas fetches them)"
if [ "$modo" = pg ]; then
  if [ -z "${BALCORA_TEST_PGHOST:-}" ]; then
    [ "${BALCORA_TEST_REQUIRE_PG:-0}" = 1 ] && { echo "FAILED: BALCORA_TEST_PGHOST is not set"; exit 1; }
    pula "no PostgreSQL test cluster (scripts/test starts one)"
  fi
  command -v psql >/dev/null || pula "psql is not installed"
fi

source "$fonte/tests/e2e/pares.sh"
tmp=$(mktemp -d "/tmp/balcora-e2e-$(basename "$0" .sh)-$modo.XXXXXX")
chmod 755 "$tmp"
work=$tmp/loja
rm -rf "$artefatos"
mkdir -p "$artefatos"
terminal_pid=
pgdb=

encerra() {
  local rc=$?
  if [ "$rc" -ne 0 ]; then
    echo "--- the scenario failed (exit $rc); state kept in $artefatos"
    [ -n "${DISPLAY:-}" ] && import -window root "$artefatos/falha.png" 2>/dev/null || true
    cp -r "$work/qov_log" "$artefatos/" 2>/dev/null || true
    cp "$tmp/terminal.log" "$tmp/pares/sefaz/sefaz.log" "$artefatos/" 2>/dev/null || true
    cp "$tmp/fileservice.log" "$artefatos/" 2>/dev/null || true
    cp -r "$work/xml" "$work/temp" "$tmp/pares/impressora" "$artefatos/" 2>/dev/null || true
    banco "SELECT * FROM nfce" >"$artefatos/nfce.txt" 2>&1 || true
  fi
  # The terminal ends with the peers: asked, waited for, then forced.
  [ -n "$terminal_pid" ] && pares_lembra "$terminal_pid"
  pares_para
  [ -n "$pgdb" ] && psql_admin -c "DROP DATABASE IF EXISTS $pgdb" >/dev/null 2>&1 || true
  rm -rf "$tmp"
  exit "$rc"
}
trap encerra EXIT

falha() { echo "FAILED: $*"; exit 1; }
passo() { echo "== $*"; }
psql_admin() { psql -h "$BALCORA_TEST_PGHOST" -p "$BALCORA_TEST_PGPORT" -U "$BALCORA_TEST_PGUSER" -d "$BALCORA_TEST_PGDATABASE" -v ON_ERROR_STOP=1 -qAt "$@"; }

# One value (or rows, "|" between columns) from the shop's database.
banco() {
  if [ "$modo" = pg ]; then
    psql -h "$BALCORA_TEST_PGHOST" -p "$BALCORA_TEST_PGPORT" -U "$BALCORA_TEST_PGUSER" -d "$pgdb" -qAt -c "$1"
  else
    sqlite3 -batch -noheader "$work/dados/banco.db" "$1"
  fi
}
local_() { sqlite3 -batch -noheader "$work/dblocal.db" "$1"; }

define_path() { pares_define_path "$work/dblocal.db" "$@"; }

# ---------------------------------------------------------------- the peers
passo "peers"
pares_inicio "$tmp/pares"
pares_x || falha "virtual X server"
pares_impressora || pula "no private CUPS scheduler: $(tail -1 "$tmp/pares/cups/log/cupsd.out" 2>/dev/null)"

passo "the demo shop ($modo)"
"$bin/balcora-admin" demo "$work" >"$tmp/admin.log"
cnpj=$(sqlite3 -batch -noheader "$work/dados/banco.db" "SELECT cnpj FROM sistema" | tr -dc 0-9)
if [ "$modo" = pg ]; then
  pgdb=balcora_e2e_$$
  psql_admin -c "CREATE DATABASE $pgdb"
  # The shop's server: its database and its file service on a loopback
  # address of its own (terminals reach the file service on port 12003).
  servidor=127.0.0.$((2 + $$ % 250))
  mkdir -p "$tmp/servidor/dados"
  define_path local=0 ipserver="$BALCORA_TEST_PGHOST" portabanco="$BALCORA_TEST_PGPORT" banco="$pgdb" \
    user="$BALCORA_TEST_PGUSER" pw= hostserver="$servidor" dados="$tmp/servidor/dados"
  rm -f "$work/dados/banco.db"*
  # The shop key, as an installation makes it: a file for the file service,
  # the terminal's path for the terminal.
  "$bin/balcora-admin" init --workdir "$work" --shop-key "$tmp/servidor/chave-loja" >>"$tmp/admin.log"
  "$bin/balcora-admin" demo-data --workdir "$work" >>"$tmp/admin.log"
  "$bin/balcora-fileservice" --dados "$tmp/servidor/dados" --porta 12003 --endereco "$servidor" \
    --chave-arquivo "$tmp/servidor/chave-loja" --permitidos 127.0.0.0/8 >"$tmp/fileservice.log" 2>&1 &
  pares_lembra $!
  espera 15 porta_escuta "$servidor" 12003 || { cat "$tmp/fileservice.log"; falha "the file service did not start"; }
  dados=$tmp/servidor/dados
else
  dados=$work/dados
fi
[ "$(banco "SELECT count(*) FROM produtos")" -gt 1000 ] || falha "the demo catalogue is not in the shop's database"

pares_sefaz "$bin/sefazfalsa" 0 "$cnpj" || falha "SEFAZ simulator"
pares_tef "$bin/teffalso" "$work/tef"

# The terminal's settings: the simulator's addresses, the training
# certificate, the TEF client, short time-outs, pending notes at start-up.
cp "$tmp/pares/sefaz/webservices.xml" "$work/"
# The terminal first probes whether the authority can be reached at all
# (EnderecoTesteSefaz): here, the simulator's port.
cat >"$work/confnf.xml" <<EOF
<?xml version="1.0" encoding="UTF-8"?>
<confnf><EnderecoTesteSefaz>127.0.0.1:$pares_sefaz_porta</EnderecoTesteSefaz><AguardarConsultaRet>0</AguardarConsultaRet><IntervaloTentativas>200</IntervaloTentativas><Tentativas>2</Tentativas><TimeOut>4000</TimeOut><retentativas>1</retentativas><NFCE_NFE_TLS_Protocolo>5</NFCE_NFE_TLS_Protocolo></confnf>
EOF
define_path Pasta_arquivo_PFX="$tmp/pares/sefaz/treino.pfx" Senha_Certificado_PFX="$(cat "$tmp/pares/sefaz/senha")" \
  tipo_certificado=1 TEF_Pasta_Integrar="$work/tef" TEF_Programa="$bin/teffalso" TEF_Tempo_Limite=30 \
  NFCE_Processar_Pendecias_Automaticamente=1

# The products the operator sells: a bar code, a text search, a scale label,
# with the stock the demo shop gives them (as docs/walkthrough.md meets them).
# (Products on offer are left out: below the catalogue price they need a supervisor.)
semoferta="codigo NOT IN (SELECT codigo FROM ofertas)"
barra=$(banco "SELECT barra FROM produtos WHERE descricao LIKE 'ARROZ BRANCO TIPO 1 5KG%' AND $semoferta ORDER BY codigo LIMIT 1")
busca="FEIJAO PRETO"
balanca=$(banco "SELECT codigo_balanca FROM produtos WHERE balanca IS TRUE AND $semoferta ORDER BY codigo_balanca LIMIT 1")
ean13() {  # twelve digits and their check digit
  local d=$1 s=0 i
  for i in $(seq 0 11); do s=$((s + ${d:$i:1} * (i % 2 ? 3 : 1))); done
  echo "$d$(((10 - s % 10) % 10))"
}
etiqueta=$(ean13 "2$(printf %05d "$balanca")001234")  # the scale's code, total 12,34

# ---------------------------------------------------------------- driving
janelas() { xdotool search --onlyvisible --name "$1" 2>/dev/null; }
tem_janela() { [ -n "$(janelas "$1")" ]; }
foto() { import -window root "$artefatos/$1.png"; }

# Waits for a window whose title matches, gives it the keyboard, prints its id.
janela() {
  local titulo=$1 limite=${2:-20} w
  espera "$limite" tem_janela "$titulo" || { foto "sem-janela"; falha "no window \"$titulo\" within ${limite}s"; }
  w=$(janelas "$titulo" | tail -1)
  xdotool windowfocus --sync "$w" 2>/dev/null || xdotool windowfocus "$w"
  echo "$w"
}
teclas() { xdotool key --delay 40 "$@"; }
digita() { xdotool type --delay 25 "$1"; }
sem_janela() { espera "${2:-20}" nao tem_janela "$1"; }
# Answers every alert still open with Esc (e.g. "print it again?").
fecha_alertas() { while espera 2 tem_janela 'Aten'; do janela 'Aten' >/dev/null; teclas Escape; sleep 0.3; done; }
nao() { ! "$@"; }
vivo() { kill -0 "$1" 2>/dev/null; }

itens_locais() { local_ "SELECT count(*) FROM venda"; }
mais_itens() { [ "$(itens_locais)" -gt "$1" ]; }
# Types a code into the code field, then Enter through quantity, price and
# discount until the line is in the sale.
item() {
  local antes
  antes=$(itens_locais)
  janela 'Balcora e vendas' >/dev/null
  digita "$1"
  teclas Return
  if [ -n "${2:-}" ]; then janela "$2" >/dev/null; teclas Return; sem_janela "$2" || falha "\"$2\" did not close"; fi
  conclui_item "$antes" "$1"
}
# Enter through quantity, price and discount until the sale has more than
# `antes` lines.
conclui_item() {
  local antes=$1
  for _ in 1 2 3 4; do
    espera 2 mais_itens "$antes" && return 0
    janela 'Balcora e vendas' >/dev/null
    teclas Return
  done
  espera 3 mais_itens "$antes" ||
    { foto "item-$antes"; falha "the item $2 did not reach the sale"; }
}

inicia_terminal() {
  (cd "$work" && exec env QT_QPA_PLATFORM=xcb "$bin/balcora") >>"$tmp/terminal.log" 2>&1 &
  terminal_pid=$!
}
trabalhos() { ls "$tmp/pares/impressora"/trabalho-*.prn 2>/dev/null | wc -l; }
ha_trabalhos() { [ "$(trabalhos)" -ge "$1" ]; }
espera_trabalhos() { espera "${2:-20}" ha_trabalhos "$1"; }
nfce_campo() { banco "SELECT $1 FROM nfce WHERE NFCE_Numero_da_Venda=$2"; }
transmitida() { [ "$(banco "SELECT count(*) FROM nfce WHERE NFCE_Numero_da_Venda=$1 AND NFCe_Transmitida IS TRUE")" = 1 ]; }
venda_vazia() { [ "$(itens_locais)" = 0 ]; }


# ---------------------------------------------------------------- checks
confere() {  # description, expected, actual
  [ "$2" = "$3" ] || falha "$1: expected \"$2\", got \"$3\""
  echo "ok - $1"
}
# Printed job n: its file, its bytes in hex, whether it holds a text.
arq() { echo "$tmp/pares/impressora/trabalho-$(printf %03d "$1").prn"; }
bytes() { od -An -tx1 "$(arq "$1")" | tr -d ' \n'; }
tem() { grep -qa -- "$2" "$(arq "$1")"; }
