#include "tef/pagamentostef.h"

#include "cash/formas.h"
#include "data/valores.h"
#include "tef/cartao.h"

namespace balcora::tef {

data::Values camposAprovacao(const TRetorno_TEF& r, const FormaCartao& forma) {
    int bandeira = bandeiraDoNome(r.Nome_do_cartao_padronizado);
    if (bandeira < 0) bandeira = bandeiraDoNome(r.Nome_do_Cartao);
    if (bandeira < 0) bandeira = bandeiraValida(forma.bandeira_cartao) ? forma.bandeira_cartao : kBandeiraOutros;
    return {{"NSU", r.NSU.trimmed()},
            {"rede", r.rede},
            {"Nome_do_Produto", r.Nome_do_Produto},
            {"cAut", r.Codigo_de_autorizacao},
            {"tipo_integracao", int(IntegracaoTef)},
            {"cnpj_integradora", forma.cnpj_integradora},
            {"bandeira_cartao", bandeira}};
}

void aplicaRetorno(data::Database& dblocal, qint64 rowid, const TRetorno_TEF& r,
                   const FormaCartao& forma) {
    dblocal.update("venda1", camposAprovacao(r, forma), "rowid = ?", {rowid});
}

PagamentosTef::PagamentosTef(data::Database& banco, data::Database& dblocal, ClienteTef& cliente,
                             link::RegistroAtividades* log)
    : banco_(banco), dblocal_(dblocal), cliente_(cliente), log_(log) {}

bool PagamentosTef::processatef(EsperaTef& espera) {
    bool tudo = true;
    QString primeiroMotivo;
    for (const data::Row& l : dblocal_.select("SELECT rowid AS id FROM venda1 ORDER BY rowid")) {
        if (!transacaotef(l.value("id").toLongLong(), espera) && tudo) {
            tudo = false;
            primeiroMotivo = motivo_;
        }
    }
    motivo_ = primeiroMotivo;
    return tudo;
}

bool PagamentosTef::transacaotef(qint64 rowid, EsperaTef& espera) {
    motivo_.clear();
    const auto linha = dblocal_.selectOne(
        "SELECT forma, valor, evento, NSU FROM venda1 WHERE rowid = ?", {rowid});
    if (!linha) return true;
    const cash::PerfilEvento* kind = cash::perfil(linha->value("evento"));
    if (!kind || kind->pagamento != cash::Pagamento::TefIntegrado) return true;
    // Approved earlier (the recording failed, or another line did): the card
    // has been charged already.
    if (!linha->value("NSU").toString().trimmed().isEmpty()) return true;

    const FormaCartao forma = FormaCartao::le(banco_, linha->value("forma").toString());
    RequisicaoTef req;
    req.rede = forma.rede;
    req.tipo_operacao = forma.tipo_operacao;
    req.tipo_financiamento = forma.tipo_financiamento;
    req.valor = linha->value("valor").toDouble();
    req.cnpj_do_usuario = banco_.scalar("SELECT cnpj FROM sistema ORDER BY codigo").toString();

    const ResultadoTef resultado = cliente_.solicitatef(req, espera);
    if (resultado != ResultadoTef::Respondeu) {
        motivo_ = mensagemResultado(resultado);
        return false;
    }
    TRetorno_TEF r;
    if (!cliente_.leretornotef(r)) {
        motivo_ = mensagemResultado(ResultadoTef::ErroArquivo);
        return false;
    }
    ultimo_ = r;
    if (!r.aprovado()) {
        motivo_ = r.Mensagem_ao_operador.trimmed();
        if (motivo_.isEmpty()) motivo_ = QStringLiteral("Transação não aprovada pelo TEF");
        return false;
    }
    aplicaRetorno(dblocal_, rowid, r, forma);
    return true;
}

bool PagamentosTef::finalizaTef(data::OperatorPrompt& prompt, EsperaTef& espera) {
    if (processatef(espera)) return true;
    prompt.beep();
    prompt.alerta(kFalhaTef, data::Mensagem, motivo_.isEmpty() ? QStringLiteral("* * *") : motivo_);
    return false;
}

QStringList PagamentosTef::nsusAprovados() const {
    QStringList nsus;
    for (const data::Row& l : dblocal_.select("SELECT NSU FROM venda1 ORDER BY rowid")) {
        const QString nsu = l.value("NSU").toString().trimmed();
        if (!nsu.isEmpty()) nsus << nsu;
    }
    return nsus;
}

bool PagamentosTef::podeDescartar(data::OperatorPrompt& prompt) {
    const QStringList nsus = nsusAprovados();
    if (nsus.isEmpty()) return true;
    const QString lista = nsus.join(QStringLiteral(", "));
    prompt.beep();
    if (!prompt.alerta("Pagamento com TEF já aprovado (NSU " + lista + ") !", data::PerguntaClique,
                       QStringLiteral("Descartar os pagamentos assim mesmo ?")))
        return false;
    registraTef(log_, "PAGAMENTOS DESCARTADOS COM TEF APROVADO NSU:" + lista);
    return true;
}

}  // namespace balcora::tef
