#!/usr/bin/env bash
# A shop's first day, end to end: the built `balcora` under a virtual X
# server, driven by real key events as an operator would, with every peer
# running on loopback (the shop's database, the file service on a server,
# the SEFAZ simulator, the simulated TEF client, a private CUPS whose raw
# queue's bytes are captured).
#
#   primeirodia.sh pg|sqlite BIN_DIR SOURCE_DIR ARTEFACTS_DIR
#
# pg: the shop's database in the test cluster (BALCORA_TEST_PG*), created by
# `balcora-admin init` and filled by `balcora-admin demo-data`, the terminal
# on a server with `balcora-fileservice`; sqlite: `banco` as local files.
# Exit 77 (skipped) when a tool or the NF-e schemas are missing.
set -euo pipefail

modo=$1 bin=$2 fonte=$3 artefatos=$4/$1
[ "$modo" = pg ] || [ "$modo" = sqlite ] || { echo "usage: $0 pg|sqlite BIN SOURCE ARTEFACTS"; exit 2; }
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
tmp=$(mktemp -d /tmp/balcora-e2e-$modo.XXXXXX)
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
  for _ in 1 2 3 4; do
    espera 2 mais_itens "$antes" && return 0
    janela 'Balcora e vendas' >/dev/null
    teclas Return
  done
  espera 3 mais_itens "$antes" ||
    { foto "item-$antes"; falha "the item $1 did not reach the sale"; }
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

passo "login and shift"
inicia_terminal
janela 'Seguran' 30 >/dev/null
digita CAIXA; teclas Return; digita 1234; teclas Return
janela 'Aten' >/dev/null          # "Caixa Fechado. Deseja realizar abertura ?!"
teclas Return
janela 'Balcora e vendas' 30 >/dev/null
[ "$(banco "SELECT count(*) FROM pdv WHERE abriu IS TRUE AND fechou IS NOT TRUE")" = 1 ] || falha "no open shift"

passo "sale 1: three items"
item "$barra"
item "$busca" 'Pesquisa de produtos'
item "$etiqueta"
[ "$(itens_locais)" = 3 ] || falha "the sale has $(itens_locais) lines"
foto tela-de-venda

passo "sale 1: F5, cash and TEF, F12"
total1=$(local_ "SELECT printf('%.2f', sum(round(total, 2))) FROM venda" 2>/dev/null || true)
janela 'Balcora e vendas' >/dev/null
teclas F5
janela 'Fechamento de venda' >/dev/null
teclas ctrl+a; digita 10; teclas d     # 10,00 in cash
sleep 0.3
teclas t                               # the rest on the credit card (TEF)
sleep 0.3
foto fechamento
teclas F12
janela 'Venda finalizada' 40 >/dev/null
espera 10 venda_vazia || falha "the sale stayed on the sale screen"
venda1=$(banco "SELECT max(numero) FROM cupom")
[ -n "$venda1" ] || falha "sale 1 was not recorded"

# Paid partly in cash: the drawer opened once, when the sale was recorded.
espera_trabalhos 1 || falha "the drawer did not open for a sale with cash"

passo "sale 1: receipt (E) and NFC-e (N)"
teclas e
espera_trabalhos 2 || falha "the receipt was not printed"
janela 'Venda finalizada' >/dev/null
teclas n
if espera 10 tem_janela 'Identifica'; then janela 'Identifica' >/dev/null; teclas Escape; fi
espera 40 transmitida "$venda1" || { foto nfce-1; falha "the NFC-e of sale $venda1 was not authorised"; }
espera_trabalhos 3 || falha "the DANFCe was not printed"
janela 'Venda finalizada' >/dev/null
teclas Escape
sem_janela 'Venda finalizada' || falha "the finished-sale screen did not close"
trabalhos1=$(trabalhos)

passo "sale 2 while the authority is unreachable (contingency)"
item "$barra"
janela 'Balcora e vendas' >/dev/null
teclas F5
janela 'Fechamento de venda' >/dev/null
teclas d                               # all in cash
sleep 0.3
teclas F12
janela 'Venda finalizada' 40 >/dev/null
espera 10 venda_vazia || falha "sale 2 stayed on the sale screen"
venda2=$(banco "SELECT max(numero) FROM cupom")
[ "$venda2" != "$venda1" ] || falha "sale 2 was not recorded"
pares_sefaz_para
janela 'Venda finalizada' >/dev/null
teclas n
if espera 10 tem_janela 'Identifica'; then janela 'Identifica' >/dev/null; teclas Escape; fi
em_contingencia() { [ "$(banco "SELECT count(*) FROM nfce WHERE NFCE_Numero_da_Venda=$1 AND NFCE_Emitida_em_Contingencia IS TRUE AND NFCe_Transmitida IS NOT TRUE")" = 1 ]; }
espera 40 em_contingencia "$venda2" || { foto nfce-2; falha "the NFC-e of sale $venda2 was not emitted in contingency"; }
# The drawer for the cash, then the DANFCe.
espera_trabalhos $((trabalhos1 + 2)) || falha "the contingency DANFCe was not printed"
# Whatever the terminal tells the operator about the contingency is read and closed.
while espera 3 tem_janela 'Aten'; do foto "aviso-contingencia"; janela 'Aten' >/dev/null; teclas Escape; sleep 0.3; done
janela 'Venda finalizada' >/dev/null
teclas Escape
sem_janela 'Venda finalizada' || falha "the finished-sale screen did not close"

kill -0 "$terminal_pid" 2>/dev/null || falha "the terminal ended by itself after sale 2"

vendas=2 gaveta3=
if [ "$modo" = pg ]; then
  passo "sale 3 while the shop's server goes away and comes back"
  # The server goes away for this shop: its database takes no connection
  # and the terminal's connections end, as in a restart or an outage.
  servidor_cai() {
    psql_admin -c "ALTER DATABASE $pgdb ALLOW_CONNECTIONS false" >/dev/null
    psql_admin -c "SELECT count(pg_terminate_backend(pid)) FROM pg_stat_activity WHERE datname='$pgdb'" >/dev/null
  }
  servidor_volta() { psql_admin -c "ALTER DATABASE $pgdb ALLOW_CONNECTIONS true" >/dev/null; }
  avisos_sem_conexao() { grep -c 'Atenção: .*Sem conexão com o banco de dados do servidor' "$tmp/terminal.log" || true; }
  mais_avisos() { [ "$(avisos_sem_conexao)" -gt "$1" ]; }
  # Told, in Portuguese, in an alert that Esc closes; the terminal lives on.
  avisado() {
    espera 20 mais_avisos "$1" || { foto "$2"; falha "$2: the operator was not told the server is gone"; }
    foto "$2"
    janela 'Aten' >/dev/null
    teclas Escape
    sem_janela 'Aten' || falha "$2: the alert did not close"
    vivo "$terminal_pid" || falha "$2: the terminal ended"
  }

  servidor_cai
  n=$(avisos_sem_conexao)
  janela 'Balcora e vendas' >/dev/null
  digita "$barra"; teclas Return
  avisado "$n" sem-servidor-codigo
  servidor_volta
  janela 'Balcora e vendas' >/dev/null
  teclas ctrl+a BackSpace
  item "$barra"
  teclas F5
  janela 'Fechamento de venda' >/dev/null
  teclas d
  sleep 0.3
  servidor_cai
  n=$(avisos_sem_conexao)
  teclas F12
  avisado "$n" sem-servidor-f12
  [ "$(itens_locais)" = 1 ] || falha "the sale was lost while the server was away"
  servidor_volta
  janela 'Fechamento de venda' >/dev/null
  trabalhos3=$(trabalhos)
  teclas F12
  janela 'Venda finalizada' 40 >/dev/null
  espera_trabalhos $((trabalhos3 + 1)) || falha "the drawer did not open for sale 3"
  gaveta3=" $((trabalhos3 + 1))"
  espera 10 venda_vazia || falha "sale 3 stayed on the sale screen"
  teclas Escape
  sem_janela 'Venda finalizada' || falha "the finished-sale screen did not close"
  vendas=3
  confere_ja() { [ "$2" = "$3" ] || falha "$1: expected \"$2\", got \"$3\""; echo "ok - $1"; }
  confere_ja "sale 3 recorded once, after the server came back" 3 "$(banco "SELECT count(*) FROM cupom")"
fi

passo "the terminal stops; the authority is back; the terminal starts again"
# The next start is a while later: the start-up leaves notes of the last ten
# minutes to whoever may still be emitting them, so the note is dated a day back.
banco "UPDATE nfce SET nfce_data_emissao='$(date -d yesterday +%F)' WHERE NFCE_Numero_da_Venda=$venda2" >/dev/null
kill "$terminal_pid"
espera 15 nao vivo "$terminal_pid" || falha "the terminal did not stop"
terminal_pid=
pares_sefaz_volta || falha "SEFAZ simulator"
inicia_terminal
janela 'Seguran' 30 >/dev/null
digita CAIXA; teclas Return; digita 1234; teclas Return
espera 60 transmitida "$venda2" || { foto pendente; falha "the pending NFC-e of sale $venda2 was not sent at start-up"; }
janela 'Balcora e vendas' 30 >/dev/null

# ---------------------------------------------------------------- checks
passo "checks: the shop's database"
confere() {  # description, expected, actual
  [ "$2" = "$3" ] || falha "$1: expected \"$2\", got \"$3\""
  echo "ok - $1"
}
confere "every sale recorded once" "$vendas" "$(banco "SELECT count(*) FROM cupom")"
confere "three lines in sale 1" 3 "$(banco "SELECT count(*) FROM cupom1 WHERE numero=$venda1")"
# (tBand 1: MasterCard, the layout's 02.)
confere "sale 1 paid 10,00 in cash and the rest by TEF" \
  "DINHEIRO|1000|0||;CARTAO CREDITO TEF|$(banco "SELECT round(total*100)-1000 FROM cupom WHERE numero=$venda1" | cut -d. -f1)|1|AUT123|1" \
  "$(banco "SELECT forma, CAST(round(valor*100) AS integer), coalesce(tpIntegra,0), coalesce(cAut,''), coalesce(CAST(tBand AS text),'') FROM cupom2 WHERE numero=$venda1 ORDER BY forma DESC" | tr '\n' ';' | sed 's/;$//')"
confere "one shift open" 1 "$(banco "SELECT count(*) FROM pdv WHERE abriu IS TRUE AND fechou IS NOT TRUE")"
confere "NFC-e of sale 1 authorised online" "1|0" \
  "$(banco "SELECT CASE WHEN NFCe_Transmitida THEN 1 ELSE 0 END, CASE WHEN NFCE_Emitida_em_Contingencia THEN 1 ELSE 0 END FROM nfce WHERE NFCE_Numero_da_Venda=$venda1")"
confere "NFC-e of sale 2 emitted in contingency, authorised after the restart" "1|1" \
  "$(banco "SELECT CASE WHEN NFCe_Transmitida THEN 1 ELSE 0 END, CASE WHEN NFCE_Emitida_em_Contingencia THEN 1 ELSE 0 END FROM nfce WHERE NFCE_Numero_da_Venda=$venda2")"
chave1=$(nfce_campo nfce_chave "$venda1")
chave2=$(nfce_campo nfce_chave "$venda2")
[[ "$chave1" =~ ^[0-9]{44}$ && "$chave2" =~ ^[0-9]{44}$ ]] || falha "access keys: \"$chave1\" \"$chave2\""
[ -n "$(nfce_campo NFCE_protocolo "$venda1")" ] && [ -n "$(nfce_campo NFCE_protocolo "$venda2")" ] ||
  falha "a protocol number is missing"
echo "ok - access keys and protocols"

passo "checks: the XML at the simulator"
pedidos=$tmp/pares/sefaz/pedidos
autorizacao() { grep -l "$1" "$pedidos"/*-NFeAutorizacao4.xml 2>/dev/null | head -1 || true; }
x1=$(autorizacao "NFe$chave1"); x2=$(autorizacao "NFe$chave2")
[ -n "$x1" ] && [ -n "$x2" ] || falha "the simulator did not receive both notes"
for x in "$x1" "$x2"; do
  xmllint --noout --schema "$BALCORA_NFE_SCHEMAS/enviNFe_v4.00.xsd" "$x" 2>"$tmp/xmllint.txt" ||
    { cat "$tmp/xmllint.txt"; falha "$(basename "$x") is not valid against enviNFe_v4.00.xsd"; }
  grep -q '<tpAmb>2</tpAmb>' "$x" || falha "$(basename "$x") is not in homologation"
  grep -q "<CNPJ>$cnpj</CNPJ>" "$x" || falha "$(basename "$x") is not the shop's"
done
grep -q '<tpEmis>1</tpEmis>' "$x1" || falha "sale 1 was not emitted normally"
grep -q '<tpEmis>9</tpEmis>' "$x2" && grep -q '<dhCont>' "$x2" || falha "sale 2 was not emitted in contingency"
grep -q '<tPag>01</tPag>' "$x1" && grep -q '<tPag>03</tPag>' "$x1" && grep -q '<tpIntegra>1</tpIntegra>' "$x1" &&
  grep -q '<cAut>AUT123</cAut>' "$x1" && grep -q '<tBand>02</tBand>' "$x1" || falha "the payments of sale 1 are not in its note"
confere "items in the note of sale 1" 3 "$(grep -o '<det nItem=' "$x1" | wc -l)"
grep -q ' cStat 104/100' "$tmp/pares/sefaz/sefaz.log" || falha "the simulator authorised nothing"
[ "$(ls "$dados"/xml/nfce/ 2>/dev/null | wc -l)" -ge 2 ] || falha "no XML copy in the back office's data folder"
if [ "$modo" = pg ]; then
  grep -q 'pedidos autenticados pela chave da loja' "$tmp/fileservice.log" || falha "the file service ran without the shop key"
  ! grep -q 'recusado' "$tmp/fileservice.log" || { grep recusado "$tmp/fileservice.log"; falha "the file service refused the terminal"; }
fi
echo "ok - both notes valid, signed and authorised; copies in the back office"

passo "checks: the printed bytes"
arq() { echo "$tmp/pares/impressora/trabalho-$(printf %03d "$1").prn"; }
bytes() { od -An -tx1 "$(arq "$1")" | tr -d ' \n'; }
tem() { grep -qa -- "$2" "$(arq "$1")"; }
# The drawer opens once per sale with cash, on its own; no document carries its code.
gavetas=$(for n in $(seq 1 "$(trabalhos)"); do if [ "$(bytes "$n")" = 1b700019fa ]; then echo "$n"; fi; done)
confere "drawer openings (one per sale with cash, before its documents)" "1 $((trabalhos1 + 1))$gaveta3" "$(echo $gavetas)"
for n in $(seq 1 "$(trabalhos)"); do
  [[ "$(bytes "$n")" == 1b700019fa || "$(bytes "$n")" != *1b700019fa* ]] || falha "job $n carries the drawer code"
done
[[ "$(bytes 2)" == 1b40* ]] || falha "the receipt does not start with ESC @"
tem 2 'ARMAZEM DO BAIRRO' || falha "the receipt has no shop heading"
tem 2 'ARROZ BRANCO' || falha "the receipt has not the first item"
[[ "$(bytes 2)" == *1d5601* ]] || falha "the receipt is not cut"
danfce=$(for n in $(seq 3 "$(trabalhos)"); do if tem "$n" 'NFC-e'; then echo "$n"; fi; done)
[ "$(echo "$danfce" | wc -w)" -ge 2 ] || falha "DANFCe jobs: $danfce"
d1=$(echo "$danfce" | head -1); d2=$(echo "$danfce" | tail -1)
chave_impressa() { echo "$1" | sed -E 's/(.{4})/\1 /g; s/ $//'; }
tem "$d1" "$(chave_impressa "$chave1")" || falha "the DANFCe of sale 1 has not its access key"
[[ "$(bytes "$d1")" == *1d286b* ]] || falha "the DANFCe of sale 1 has no QR code command"
grep -qai 'conting' "$(arq "$d2")" || falha "the DANFCe of sale 2 does not say contingency"
echo "ok - receipt and DANFCe jobs"

passo "checks: the activity log"
log=$(cat "$work"/qov_log/*.txt)
confere "two entries into the terminal" 2 "$(grep -c 'ENTRADA NO WQ.:1 CAIXA' <<<"$log")"
confere "every sale logged" "$vendas" "$(grep -c 'LANÇAMENTO DE VENDA NRo.:[0-9]* R\$ [0-9,.]* CLIENTE:1 ' <<<"$log")"

foto tela-final
echo "PASSED: the first day ($modo)"
