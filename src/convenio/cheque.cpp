#include "convenio/cheque.h"

#include "data/contadores.h"
#include "data/schemacatalog.h"
#include "data/textos.h"

namespace balcora::convenio {

namespace {
constexpr char kSemLinha[] = "* * *";
}

void CadastroCheque::recusa(const QString& texto) {
    prompt_.beep();
    prompt_.alerta(texto, data::Mensagem, kSemLinha);
}

data::Rows CadastroCheque::chequesDoEmitente(const QString& cnpj) {
    return banco_.select("SELECT * FROM cheque WHERE cnpj=? ORDER BY numero DESC", {cnpj});
}

std::optional<Cheque> CadastroCheque::emitente(const QString& cnpj) {
    const data::Rows r = chequesDoEmitente(cnpj);
    if (r.empty() || !(r.front().value("valor").toDouble() > 0)) return std::nullopt;
    const data::Row& p = r.front();
    Cheque c;
    c.cnpj = cnpj;
    c.ie = p.value("ie").toString();
    c.nome = p.value("nome").toString();
    c.endereco = p.value("endereco").toString();
    c.bairro = p.value("bairro").toString();
    c.cidade = p.value("cidade").toString();
    c.fone = p.value("fone").toString();
    return c;
}

std::optional<double> CadastroCheque::grava(const Cheque& c) {
    if (!(c.valor > 0)) {
        recusa("Falta dados para realizar o lançamento !");
        return std::nullopt;
    }
    // The issuer's phone is kept whole or not at all: a number cut short
    // would reach nobody when the cheque comes back.
    const int largura = banco_.catalog().width("cheque", "fone");
    if (largura > 0 && c.fone.trimmed().size() > largura) {
        recusa(QString("O telefone do emitente tem mais de %1 caracteres !").arg(largura));
        return std::nullopt;
    }
    const double n = data::proximomovimento(banco_);
    const QDateTime agora = relogio_.agora();
    const QDate data = c.data.isValid() ? c.data : agora.date();
    const QDate vencimento = c.vencimento.isValid() ? c.vencimento : agora.date();
    const double valor = c.valor;
    data::StatementBatch lote;
    lote.insert(banco_, "cheque",
                {{"cnpj", c.cnpj},
                 {"ie", c.ie},
                 {"nome", c.nome},
                 {"endereco", c.endereco},
                 {"bairro", c.bairro},
                 {"cidade", c.cidade},
                 {"fone", c.fone.trimmed()},
                 {"codigo", cliente_ != 0 ? cliente_ : 1},
                 {"data", data},
                 {"descricao", c.descricao},
                 {"documento", c.documento},
                 {"valor", valor},
                 {"vencimento", vencimento},
                 {"codigobanco", c.codigobanco.isEmpty() ? QVariant() : QVariant(c.codigobanco.toInt())},
                 {"banco", c.banco},
                 {"movimento", n},
                 {"bom", true}});
    // The customer may be credited a day earlier than the money enters the
    // drawer.
    lote.insert(banco_, "ficha",
                {{"codigo", cliente_},
                 {"data", c.retardo ? data.addDays(-1) : data},
                 {"hora", QTime(agora.time().hour(), agora.time().minute(), agora.time().second())},
                 {"qtde", 1},
                 {"descricao", "RECTO CHEQUE " + c.nome},
                 {"documento", c.documento},
                 {"debito", 0.0},
                 {"credito", valor},
                 {"debito_liquido", 0.0},
                 {"credito_liquido", valor},
                 {"desconto", 0.0},
                 {"movimento", n},
                 {"movimentocaixa", n},
                 {"baixado", false},
                 {"funcion", quem_},
                 {"tipo_lancamento", 4}});
    lote.add(cash::lancapdv1venda(banco_.catalog(), caixa_, agora,
                                  {cash::StatusRecebimentoConvenio, 0, 0, n, valor, 0, c.forma,
                                   data::zerosesquerda(qint64(n), 6), QString()}));
    if (antesDeGravar) antesDeGravar(lote);
    lote.run(banco_);
    return n;
}

}  // namespace balcora::convenio
