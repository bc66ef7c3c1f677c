#!/usr/bin/env bash
# A shop's first day, end to end: the built `balcora` under a virtual X
# server, driven by real key events as an operator would, with every peer
# running on loopback (tests/e2e/loja.sh).
#
#   primeirodia.sh pg|sqlite BIN_DIR SOURCE_DIR ARTEFACTS_DIR
set -euo pipefail

modo=$1 bin=$2 fonte=$3 artefatos=$4/$1
[ "$modo" = pg ] || [ "$modo" = sqlite ] || { echo "usage: $0 pg|sqlite BIN SOURCE ARTEFACTS"; exit 2; }
source "$fonte/tests/e2e/loja.sh"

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
    # The command's alert, then the screen's own activation may say it again.
    fecha_alertas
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
  confere "sale 3 recorded once, after the server came back" 3 "$(banco "SELECT count(*) FROM cupom")"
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
