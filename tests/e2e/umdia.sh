#!/usr/bin/env bash
# A shop's whole day at the counter, end to end: the built `balcora` under a
# virtual X server at 1024x768, driven by key events (and the toolbar by
# the mouse, as an operator reaches it) with every peer on loopback
# (tests/e2e/loja.sh). The shift opened; a supply, a withdrawal and an
# expense; a sale to a registered customer with its NFC-e; a sale on
# instalments and one of them received; goods returned for a voucher and
# the voucher spent; the shift closed with its summary printed. Every
# screen met is kept as a picture in the artefacts.
#
#   umdia.sh pg|sqlite BIN_DIR SOURCE_DIR ARTEFACTS_DIR
set -euo pipefail

modo=$1 bin=$2 fonte=$3 artefatos=$4/dia-$1
[ "$modo" = pg ] || [ "$modo" = sqlite ] || { echo "usage: $0 pg|sqlite BIN SOURCE ARTEFACTS"; exit 2; }
source "$fonte/tests/e2e/loja.sh"

fotos=0
# A picture of the screen as it stands, numbered in the order met.
tela() { fotos=$((fotos + 1)); foto "$(printf %02d "$fotos")-$1"; }
clica() { xdotool mousemove "$1" "$2" click 1; }
# The toolbar's buttons past the right edge are under its "»" menu.
barra_oculta() { clica 1015 14; sleep 0.5; clica "$1" "$2"; }
campo_codigo() { janela 'Balcora e vendas' >/dev/null; clica 100 460; }
# A supervisor's password where the operator's rights do not reach.
supervisor() { janela 'Seguran' >/dev/null; digita GERENTE; teclas Tab; digita 9999; teclas Return; }
linhas_pdv1() { banco "SELECT count(*) FROM pdv1"; }
mais_linhas_pdv1() { [ "$(linhas_pdv1)" -gt "$1" ]; }
vendas_gravadas() { banco "SELECT count(*) FROM cupom"; }
mais_vendas() { [ "$(vendas_gravadas)" -gt "$1" ]; }

# Sangria / suprimento / despesa: amount, the form's shortcut, description,
# document, and the button's Alt key.
operacao_caixa() {
  local antes
  antes=$(linhas_pdv1)
  campo_codigo
  barra_oculta 135 36                 # "Sangria"
  supervisor
  janela 'Suprimento' >/dev/null
  digita "$1"; teclas Return
  teclas d; sleep 0.3                  # DINHEIRO
  digita "$2"; teclas Return
  [ -n "$3" ] && digita "$3"
  tela "caixa-$4"
  teclas "alt+$4"
  janela 'Aten' >/dev/null; teclas Return   # the receipt, once
  fecha_alertas
  espera 10 mais_linhas_pdv1 "$antes" || falha "no movement line for \"$2\""
}

# F2: the customer whose name starts with $1.
cliente() {
  campo_codigo
  teclas F2
  janela 'Pesquisa no Cadastro de Clientes' >/dev/null
  digita "$1"; sleep 0.5
  tela "cliente-$2"
  teclas Return
  sem_janela 'Pesquisa no Cadastro de Clientes' || falha "the customer search did not close"
}

# F12 on the closing screen until the finished-sale screen shows.
finaliza() {
  local antes
  antes=$(vendas_gravadas)
  janela 'Fechamento de venda' >/dev/null
  tela "fechamento-$1"
  teclas F12
  janela 'Venda finalizada' 40 >/dev/null
  espera 10 mais_vendas "$antes" || falha "$1 was not recorded"
  tela "finalizada-$1"
}
fim_da_venda() { janela 'Venda finalizada' >/dev/null; teclas Escape; sem_janela 'Venda finalizada' || falha "the finished-sale screen did not close"; }
ultima_venda() { banco "SELECT max(numero) FROM cupom"; }

passo "login and shift"
inicia_terminal
janela 'Seguran' 30 >/dev/null
tela login
digita CAIXA; teclas Return; digita 1234; teclas Return
janela 'Aten' >/dev/null          # "Caixa Fechado. Deseja realizar abertura ?!"
teclas Return
janela 'Balcora e vendas' 30 >/dev/null
turno=$(banco "SELECT codigo FROM pdv WHERE abriu IS TRUE AND fechou IS NOT TRUE")
[ -n "$turno" ] || falha "no open shift"

passo "a supply, a withdrawal and an expense"
operacao_caixa 50,00 'TROCO INICIAL' '' s
operacao_caixa 20,00 RECOLHIMENTO '' a
operacao_caixa 7,50 'CAFE DA EQUIPE' 'NF 123' d

passo "a sale to a registered customer, with its NFC-e"
cliente "MARIA DA" maria
item "$barra"
teclas F5
janela 'Fechamento de venda' >/dev/null
teclas d
sleep 0.3
trabalhos0=$(trabalhos)
finaliza venda-maria
venda_maria=$(ultima_venda)
teclas e
espera_trabalhos $((trabalhos0 + 2)) || falha "the receipt of the customer's sale was not printed"
recibo_maria=$(trabalhos)
janela 'Venda finalizada' >/dev/null
teclas n
espera 40 transmitida "$venda_maria" || { tela nfce-maria; falha "the NFC-e of sale $venda_maria was not authorised"; }
fecha_alertas
fim_da_venda

passo "a sale on instalments"
cliente JO joao
item "$barra"
teclas F5
janela 'Fechamento de venda' >/dev/null
clica 234 700                          # "MENSAL 2X SEM JUROS"
sleep 0.5
finaliza venda-joao
venda_joao=$(ultima_venda)
fim_da_venda
[ "$(banco "SELECT count(*) FROM cr WHERE cupom=$venda_joao AND baixado IS NOT TRUE")" = 2 ] ||
  falha "the instalments of sale $venda_joao are not two open receivables"

passo "one instalment received (F11, F)"
campo_codigo
teclas F11
janela 'Utilit' >/dev/null
teclas f
janela 'Recebimento n' >/dev/null
tela recebimentos
teclas F6                              # "F6 - Quitar uma conta": the first due
janela 'Fechamento de venda' >/dev/null
teclas d
sleep 0.3
tela recebimento-fechamento
teclas F12
janela 'Aten' >/dev/null; teclas Return    # "Imprimir comprovante de pagamento ?!"
fecha_alertas
janela 'Recebimento n' >/dev/null
teclas Escape
sem_janela 'Recebimento n' || falha "the receivables screen did not close"
janela 'Utilit' >/dev/null
teclas Escape

passo "goods returned for a voucher"
campo_codigo
digita "$barra"; teclas Return
sleep 0.5
clica 722 14                           # "Troca"
janela 'Produtos vendidos' >/dev/null
tela troca-vendidos
antes=$(itens_locais)
teclas Return
sem_janela 'Produtos vendidos' || falha "the sold products' list did not close"
sleep 0.5
conclui_item "$antes" "returned"
janela 'Balcora e vendas' >/dev/null
teclas F5
janela 'Devolu' >/dev/null
tela devolucao
teclas Return                          # "Vale compras", "Finalizar"
janela 'Aten' >/dev/null; teclas Return    # "Deseja executar a operação de devolução ?!"
janela 'Aten' >/dev/null; teclas Return    # "Imprimir comprovante ?!"
fecha_alertas
sem_janela 'Devolu' || falha "the returns screen did not close"
vale=$(banco "SELECT documento FROM cp WHERE tipo=3 AND baixado IS NOT TRUE ORDER BY documento DESC LIMIT 1")
[[ "$vale" =~ ^534[0-9]{10}$ ]] || falha "no voucher for the returned goods: \"$vale\""

passo "the voucher spent on a sale"
item "$barra"
teclas F5
janela 'Fechamento de venda' >/dev/null
teclas v
janela 'Pagamento com VALE' >/dev/null
digita "$vale"; teclas Return
sleep 0.5
tela vale
teclas alt+o
sem_janela 'Pagamento com VALE' || falha "the voucher dialog did not close"
finaliza venda-vale
venda_vale=$(ultima_venda)
fim_da_venda

passo "the shift closed, its summary printed"
campo_codigo
teclas F11
janela 'Utilit' >/dev/null
teclas j
janela 'Resumo de terminal' >/dev/null
tela resumo
trabalhos_resumo=$(trabalhos)
teclas F5
espera_trabalhos $((trabalhos_resumo + 1)) || falha "the summary was not printed"
janela 'Resumo de terminal' >/dev/null
teclas F6
janela 'Aten' >/dev/null; teclas Return    # "Deseja fechar o caixa ?!"
janela 'Aten' >/dev/null; teclas Return    # "Imprimir resumo ?!"
espera 20 nao vivo "$terminal_pid" || falha "the terminal did not end with the shift"
terminal_pid=

# ---------------------------------------------------------------- checks
passo "checks: the shop's database"
confere "the shift closed" 1 "$(banco "SELECT count(*) FROM pdv WHERE codigo=$turno AND fechou IS TRUE")"
confere "supply, withdrawal and expense in the drawer" "5|5000;21|2000;21|750" \
  "$(banco "SELECT status, CAST(round((entrada+saida)*100) AS integer) FROM pdv1 WHERE numero=$turno AND status IN (5,21) AND cupom=0 ORDER BY movimento" | head -3 | tr '\n' ';' | sed 's/;$//')"
confere "the expense in the cash book" 1 "$(banco "SELECT count(*) FROM caixa WHERE documento='NF 123' AND saida > 0")"
confere "the customers of the sales" "3;2;2" \
  "$(banco "SELECT codigo FROM cupom WHERE numero IN ($venda_maria,$venda_joao,$venda_vale) ORDER BY numero" | tr '\n' ';' | sed 's/;$//')"
confere "one instalment received, one open" "1|1" \
  "$(banco "SELECT sum(CASE WHEN baixado THEN 1 ELSE 0 END), sum(CASE WHEN baixado THEN 0 ELSE 1 END) FROM cr WHERE cupom=$venda_joao")"
confere "the voucher used up by the sale it paid" "1|VALE" \
  "$(banco "SELECT CASE WHEN (SELECT baixado FROM cp WHERE documento='$vale') THEN 1 ELSE 0 END, forma FROM cupom2 WHERE numero=$venda_vale")"
confere "the returned goods recorded" 1 "$(banco "SELECT count(*) FROM devolve")"
# The money invariant of each sale: what was recorded = its payments.
for v in $venda_maria $venda_joao $venda_vale; do
  confere "sale $v: total = payments" \
    "$(banco "SELECT CAST(round(total*100) AS integer) FROM cupom WHERE numero=$v")" \
    "$(banco "SELECT CAST(round(sum(valor)*100) AS integer) FROM cupom2 WHERE numero=$v")"
done

passo "checks: the customer in the note and on the receipt"
chave=$(nfce_campo nfce_chave "$venda_maria")
nota=$(grep -l "NFe$chave" "$tmp/pares/sefaz/pedidos"/*-NFeAutorizacao4.xml | head -1)
[ -n "$nota" ] || falha "the simulator did not receive the customer's note"
grep -q '<dest><CPF>32658595760</CPF><xNome>MARIA DA GRACA PEREIRA</xNome>' "$nota" ||
  falha "the note's dest is not the customer: $(grep -o '<dest>.\{0,80\}' "$nota")"
confere "the note's vNF is the sale's total" \
  "$(banco "SELECT printf('%.2f', total) FROM cupom WHERE numero=$venda_maria" 2>/dev/null || banco "SELECT to_char(total, 'FM999990.00') FROM cupom WHERE numero=$venda_maria")" \
  "$(grep -o '<vNF>[^<]*' "$nota" | cut -d'>' -f2)"
tem "$recibo_maria" 'MARIA DA GRACA PEREIRA' || falha "the receipt does not name the customer"
grep -qa '326.585.957-60\|32658595760' "$(arq "$recibo_maria")" || falha "the receipt has not the customer's CPF"
echo "ok - dest and receipt name the customer"

passo "checks: the printed summary and the activity log"
grep -qa 'R E S U M O   D E   T E R M I N A L' "$(arq "$(trabalhos)")" || falha "the last job is not the shift's summary"
log=$(cat "$work"/qov_log/*.txt)
for linha in 'SUPRIMENTO REALIZADO' 'SANGRIA REALIZADA' 'DESPESA REALIZADA' \
  "LANÇAMENTO DE VENDA NRo.:$venda_maria R\$ [0-9,]* CLIENTE:3 MARIA DA GRACA PEREIRA"; do
  grep -q -- "$linha" <<<"$log" || falha "the activity log has no \"$linha\""
done
echo "ok - summary printed; the day in the activity log"
echo "PASSED: a whole day ($modo)"
