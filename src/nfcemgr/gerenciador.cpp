#include "nfcemgr/gerenciador.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>

#include "data/transaction.h"
#include "link/retaguarda.h"
#include "sefaz/canal.h"
#include "data/valores.h"
#include "nfce/gravanfce.h"
#include "nfce/transmissao.h"

namespace balcora::nfcemgr {

namespace {

const char* const kJustificativaPendencia = "FALHA NO GERENCIAMENTO DA SEQUENCIA";

// LIKE with the typed text taken literally (its %, _ and \ included).
QString padraoLike(const QString& texto) {
    QString t = texto.trimmed().toUpper();
    t.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    t.replace(QLatin1Char('%'), QStringLiteral("\\%"));
    t.replace(QLatin1Char('_'), QStringLiteral("\\_"));
    return QLatin1Char('%') + t + QLatin1Char('%');
}

bool sim(const data::Row& r, const char* coluna) { return r.value(QString::fromLatin1(coluna)).toBool(); }
QString texto(const data::Row& r, const char* coluna) {
    return r.value(QString::fromLatin1(coluna)).toString().trimmed();
}

NotaGerenciada daLinha(const data::Row& r) {
    NotaGerenciada n;
    n.numero = r.value(QStringLiteral("numero")).toInt();
    n.nfce_numero = r.value(QStringLiteral("nfce_numero")).toLongLong();
    n.data = r.value(QStringLiteral("nfce_data_emissao")).toDate();
    n.hora = r.value(QStringLiteral("nfce_hora_emissao")).toTime();
    n.cliente = r.value(QStringLiteral("destinatario_codigo")).toInt();
    n.nome = texto(r, "destinatario_nome");
    n.produtos = r.value(QStringLiteral("total_vl_prod")).toDouble();
    n.desconto = r.value(QStringLiteral("total_vl_desconto")).toDouble();
    n.arredondamento = r.value(QStringLiteral("total_vl_arradondamento")).toDouble();
    n.descontos = r.value(QStringLiteral("total_vl_descontos")).toDouble();
    n.protocolo = texto(r, "NFCE_protocolo");
    n.chave = texto(r, "nfce_chave");
    n.venda = r.value(QStringLiteral("NFCE_Numero_da_Venda")).toInt();
    n.cancelada = sim(r, "nfce_cancelada");
    n.transmitida = sim(r, "NFCe_Transmitida");
    n.contingencia = sim(r, "NFCE_Emitida_em_Contingencia");
    n.inutilizada = sim(r, "NFCE_Numero_Inutilizado");
    n.arquivada = sim(r, "NFCe_Arquivada");
    n.denegada = sim(r, "NFCe_Denegada");
    n.estornar = sim(r, "NFCe_Nota_Para_Devolver");
    n.arquivoEnviado = texto(r, "arquivo_XML_Enviado");
    n.arquivoNaoEnviado = texto(r, "arquivo_XML_nao_Enviado");
    n.situacao = nfce::desc_status_transmissao(r);
    return n;
}

// The official names of the NFC-e's means of payment, for formas.txt.
QString nomeTPag(const QString& codigo) {
    static const std::pair<const char*, const char*> nomes[] = {
        {"01", "DINHEIRO"},        {"02", "CHEQUE"},          {"03", "CARTAO DE CREDITO"},
        {"04", "CARTAO DE DEBITO"}, {"05", "CREDITO LOJA"},    {"10", "VALE ALIMENTACAO"},
        {"11", "VALE REFEICAO"},    {"12", "VALE PRESENTE"},   {"13", "VALE COMBUSTIVEL"},
        {"15", "BOLETO BANCARIO"},  {"16", "DEPOSITO BANCARIO"}, {"17", "PIX"},
        {"18", "TRANSFERENCIA"},    {"19", "FIDELIDADE"},      {"90", "SEM PAGAMENTO"},
        {"99", "OUTROS"}};
    for (const auto& [c, n] : nomes)
        if (codigo.trimmed() == QLatin1String(c)) return QString::fromLatin1(n);
    return codigo.trimmed();
}

}  // namespace

Condicao condicao(const FiltroNfce& f, const QString& tabela) {
    const QString t = tabela + QLatin1Char('.');
    Condicao c;
    c.sql = t + QStringLiteral("nfce_data_emissao>=? AND ") + t + QStringLiteral("nfce_data_emissao<=?");
    c.valores = {f.inicio, f.fim};
    switch (f.situacao) {
    case FiltroNfce::Canceladas:
        c.sql += QStringLiteral(" AND ") + t + QStringLiteral("nfce_cancelada IS TRUE");
        break;
    case FiltroNfce::Enviadas:
        c.sql += QStringLiteral(" AND ") + t + QStringLiteral("NFCe_Transmitida IS TRUE AND ") + t +
                 QStringLiteral("nfce_cancelada IS NOT TRUE");
        break;
    case FiltroNfce::NaoEnviadas:
        c.sql += QStringLiteral(" AND ") + t + QStringLiteral("NFCe_Transmitida IS NOT TRUE");
        break;
    case FiltroNfce::Todas:
        break;
    }
    if (!f.destinatario.trimmed().isEmpty()) {
        c.sql += QStringLiteral(" AND ") + t + QStringLiteral("destinatario_codigo=?");
        c.valores << f.destinatario.trimmed().toInt();
    }
    if (!f.nome.trimmed().isEmpty()) {
        c.sql += QStringLiteral(" AND UPPER(") + t + QStringLiteral("destinatario_nome) LIKE ? ESCAPE '\\'");
        c.valores << padraoLike(f.nome);
    }
    if (!f.busca.trimmed().isEmpty()) {
        c.sql += QStringLiteral(" AND ") + t + QStringLiteral("nfce_numero=?");
        c.valores << f.busca.trimmed().toLongLong();
    }
    return c;
}

data::Row linhaGrade(const NotaGerenciada& n) {
    static const auto nomes = std::make_shared<const QStringList>(QStringList{
        "codigo", "nfce_numero", "desc_status_transmissao", "nfce_data_emissao", "nfce_hora_emissao",
        "destinatario_codigo", "destinatario_nome", "total_vl_prod", "total_vl_desconto",
        "total_vl_arradondamento", "total_vl_descontos", "NFCE_protocolo", "nfce_chave", "numero",
        "Desc_nf_estornar"});
    return data::Row(nomes, {n.codigo(), n.nfce_numero, n.situacao, n.data,
                             n.hora.isValid() ? QVariant(n.hora.toString(QStringLiteral("HH:mm:ss"))) : QVariant(),
                             n.semNota && !n.cliente ? QVariant() : QVariant(n.cliente), n.nome, n.produtos,
                             n.desconto, n.arredondamento, n.descontos, n.protocolo, n.chave,
                             n.semNota ? QVariant() : QVariant(n.numero),
                             n.estornar ? QStringLiteral("Estornar") : QStringLiteral("Normal")});
}

QString nomeSeguro(const QString& nome) {
    QString n = nome.trimmed();
    n.replace(QLatin1Char('\\'), QLatin1Char('/'));
    n = QFileInfo(n).fileName();
    if (n.isEmpty() || n == QLatin1String(".") || n == QLatin1String("..")) return {};
    return n;
}

GerenciadorNfce::GerenciadorNfce(data::Database& banco, data::OperatorPrompt& prompt,
                                 platform::Ambiente& ambiente, QString pastaTrabalho, Ligacoes ligacoes)
    : banco_(banco), prompt_(prompt), ambiente_(ambiente), pasta_(std::move(pastaTrabalho)),
      lig_(std::move(ligacoes)) {}

FiltroNfce GerenciadorNfce::filtroInicial() const {
    const QDate hoje = ambiente_.hoje();
    FiltroNfce f;
    f.inicio = QDate(hoje.year(), hoje.month(), 1);
    f.fim = QDate(hoje.year(), hoje.month(), hoje.daysInMonth());
    return f;
}

void GerenciadorNfce::aplica(const FiltroNfce& f) {
    filtro_ = f;
    const Condicao c = condicao(f);
    std::vector<NotaGerenciada> notas;
    for (const data::Row& r : banco_.select(QStringLiteral("SELECT * FROM nfce WHERE ") + c.sql, c.valores))
        notas.push_back(daLinha(r));

    // Numbers a sale drew and no note holds (not for the sent or cancelled
    // situations: they were never sent).
    if (f.situacao == FiltroNfce::Todas || f.situacao == FiltroNfce::NaoEnviadas) {
        QString sql = QStringLiteral(
            "SELECT c.nfce_numero, c.numero, c.data, c.hora, c.codigo, c.nome_cliente, c.produtos "
            "FROM cupom c WHERE c.nfce_numero>0 AND c.data>=? AND c.data<=? "
            "AND NOT EXISTS (SELECT 1 FROM nfce n WHERE n.nfce_numero=c.nfce_numero)");
        QVariantList v{f.inicio, f.fim};
        if (!f.destinatario.trimmed().isEmpty()) {
            sql += QStringLiteral(" AND c.codigo=?");
            v << f.destinatario.trimmed().toInt();
        }
        if (!f.nome.trimmed().isEmpty()) {
            sql += QStringLiteral(" AND UPPER(c.nome_cliente) LIKE ? ESCAPE '\\'");
            v << padraoLike(f.nome);
        }
        if (!f.busca.trimmed().isEmpty()) {
            sql += QStringLiteral(" AND c.nfce_numero=?");
            v << f.busca.trimmed().toLongLong();
        }
        for (const data::Row& r : banco_.select(sql, v)) {
            NotaGerenciada n;
            n.semNota = true;
            n.nfce_numero = r.at(0).toLongLong();
            n.venda = r.at(1).toInt();
            n.data = r.at(2).toDate();
            n.hora = r.at(3).toTime();
            n.cliente = r.at(4).toInt();
            n.nome = r.at(5).toString().trimmed();
            n.produtos = r.at(6).toDouble();
            n.situacao = QString::fromUtf8(kSemNota);
            notas.push_back(n);
        }
    }
    const auto chave = [&f](const NotaGerenciada& n) {
        switch (f.ordem) {
        case FiltroNfce::Natural:
            return std::make_tuple(QDate(), QTime(), qint64(n.semNota ? 1 : 0), qint64(n.semNota ? n.nfce_numero : n.numero));
        case FiltroNfce::Numero:
            return std::make_tuple(QDate(), QTime(), n.nfce_numero, qint64(n.numero));
        case FiltroNfce::Emissao:
            break;
        }
        return std::make_tuple(n.data, n.hora, n.nfce_numero, qint64(n.numero));
    };
    std::stable_sort(notas.begin(), notas.end(),
                     [&chave](const NotaGerenciada& a, const NotaGerenciada& b) { return chave(a) < chave(b); });
    notas_ = std::move(notas);
    totalProdutos_ =
        banco_.scalar(QStringLiteral("SELECT SUM(total_vl_prod) FROM nfce WHERE ") + c.sql, c.valores).toDouble();
    const Condicao cp = condicao(f, QStringLiteral("n"));
    formas_ = banco_.select(QStringLiteral("SELECT p.forma AS forma, SUM(p.valor) AS valor FROM nfce2 p "
                                           "JOIN nfce n ON n.numero=p.numero WHERE ") +
                                cp.sql + QStringLiteral(" GROUP BY p.forma ORDER BY p.forma"),
                            cp.valores);
}

const NotaGerenciada* GerenciadorNfce::nota(int codigo) const {
    for (const NotaGerenciada& n : notas_)
        if (n.codigo() == codigo) return &n;
    return nullptr;
}

data::Rows GerenciadorNfce::itens(int numero) {
    if (numero <= 0) return {};
    return banco_.select(
        QStringLiteral("SELECT i.*, i.qtde*i.valor_bruto_unitario AS valor_bruto_total, "
                       "i.qtde*i.valor_liquido_unitario AS valor_liquido_total FROM nfce1 i WHERE i.numero=? "
                       "ORDER BY i.descricao"),
        {numero});
}

data::Rows GerenciadorNfce::eventos(int numero) {
    if (numero <= 0) return {};
    return banco_.select(QStringLiteral("SELECT numero AS codigo, data, hora, cStat, cMotivo, obs, protocolo "
                                        "FROM nfce4 WHERE numero=? ORDER BY data, hora"),
                         {numero});
}

std::optional<data::Row> GerenciadorNfce::linha(int numero) {
    if (numero <= 0) return std::nullopt;
    return banco_.selectOne(QStringLiteral("SELECT * FROM nfce WHERE numero=?"), {numero});
}

std::unique_ptr<nfce::SessaoNfce> GerenciadorNfce::abre() {
    // The session opener tells the operator what the configuration lacks.
    return lig_.sessao ? lig_.sessao() : nullptr;
}

void GerenciadorNfce::avisa(const QString& t, const QString& detalhe) {
    prompt_.beep();
    prompt_.alerta(t, data::Mensagem, detalhe.isEmpty() ? QStringLiteral("* * *") : detalhe);
}

bool GerenciadorNfce::pergunta(const QString& t) {
    prompt_.beep();
    return prompt_.alerta(t, data::Pergunta, QStringLiteral("* * *"));
}

QByteArray GerenciadorNfce::xml(const QString& arquivo) {
    const QString nome = nomeSeguro(arquivo);
    if (nome.isEmpty()) return {};
    QByteArray x = lig_.leXml ? lig_.leXml(nome) : QByteArray();
    if (x.trimmed().isEmpty()) {
        // The working folder keeps every copy this terminal made.
        x = ambiente_.le(QDir(pasta_).filePath(QStringLiteral("xml/") + nome)).value_or(QByteArray());
    }
    return x;
}

bool GerenciadorNfce::consulta(int codigo) {
    const NotaGerenciada* n = nota(codigo);
    const auto s = n && !n->semNota ? abre() : nullptr;
    if (n && !n->semNota && !s) return false;
    if (!s || !s->transmissao->carreganfce(n->numero)) {
        avisa(QStringLiteral("Não existe um XML válido para realizar a consulta !"));
        return false;
    }
    nfce::TransmissaoNfce& t = *s->transmissao;
    prompt_.progresso(QStringLiteral("Consultando NFC-e... Aguarde !!!"));
    t.consultanfce(nfce::kObsConsultaManual);
    prompt_.progresso(QString());
    const nfce::RespostaSefaz r = t.ultimaResposta();
    if (r.cStat == 0) {
        avisa(QStringLiteral("Não foi possível realizar a consulta !!"), t.ultimoErro());
        return false;
    }
    avisa(r.xMotivo + QStringLiteral(" Cod.") + QString::number(r.cStat),
          r.nProt.isEmpty() ? QString() : QStringLiteral("Protocolo ") + r.nProt);
    if ((r.cStat == 100 || r.cStat == 150) && lig_.imprime && t.carreganfce(n->numero))
        lig_.imprime(t.nota(), s->path);
    return true;
}

bool GerenciadorNfce::danfce(int codigo) {
    const NotaGerenciada* n = nota(codigo);
    if (!n || n->semNota) {
        avisa(QStringLiteral("Não existe um XML válido para imprimir o DANFCe !"));
        return false;
    }
    const auto s = abre();
    if (!s) return false;
    if (!s->transmissao->carreganfce(n->numero)) {
        avisa(QStringLiteral("Não existe um XML válido para imprimir o DANFCe !"));
        return false;
    }
    if (lig_.imprime) lig_.imprime(s->transmissao->nota(), s->path);
    return false;
}

bool GerenciadorNfce::cancela(int codigo) {
    const NotaGerenciada* n = nota(codigo);
    const auto r = n && !n->semNota ? linha(n->numero) : std::nullopt;
    if (!r) {
        avisa(QStringLiteral("Não existe NF para cancelar !!"));
        return false;
    }
    if (!pergunta(sim(*r, "nfce_cancelada")
                      ? QStringLiteral("Documento fiscal já cancelado. Refazer o cancelamento ?!")
                      : QStringLiteral("O documento fiscal será cancelado ?!")))
        return false;
    const auto s = abre();
    if (!s) return false;
    nfce::TransmissaoNfce& t = *s->transmissao;
    t.carreganfce(n->numero);  // the note's row becomes the current one
    prompt_.progresso(QStringLiteral("Cancelando NFC-e... Aguarde !!!"));
    const bool ok = t.cancelanfce(t.configuracao().confignf.NFCE_Motivo_Cancelamento);
    prompt_.progresso(QString());
    const nfce::RespostaSefaz& resp = t.ultimaResposta();
    if (!ok) {
        avisa(QStringLiteral("Nota fiscal não foi cancelada !!"),
              resp.cStat ? resp.texto() : t.ultimoErro());
        return resp.cStat != 0;  // the event log has the answer
    }
    const QString protocolo = resp.nProt.isEmpty() ? texto(*r, "NFCE_protocolo") : resp.nProt;
    avisa(QStringLiteral("NF cancelada. ") + protocolo, resp.cStat ? resp.texto() : QString());
    return true;
}

bool GerenciadorNfce::inutiliza(qint64 inicio, qint64 fim, const QString& justificativa) {
    if (fim <= 0) fim = inicio;
    const auto s = abre();
    if (!s) return false;
    nfce::TransmissaoNfce& t = *s->transmissao;
    prompt_.progresso(QStringLiteral("Inutilizando numeração... Aguarde !!!"));
    const bool ok = t.inutilizafaixa(inicio, fim, justificativa);
    prompt_.progresso(QString());
    const nfce::RespostaSefaz& r = t.ultimaResposta();
    if (!ok) {
        avisa(QStringLiteral("Não foi possível inutilizar a numeração !!"),
              t.ultimoErro().isEmpty() ? r.texto() : t.ultimoErro());
        return false;
    }
    avisa(inicio == fim ? QStringLiteral("O Número foi inutilizado !!")
                        : QStringLiteral("A numeração foi inutilizada !!"),
          r.texto());
    return true;
}

bool GerenciadorNfce::processaPendencias() {
    const auto s = abre();
    if (!s) return false;
    const Condicao c = condicao(filtro_);
    const nfce::ResumoPendencias resumo = s->transmissao->tratapendencias(c.sql, c.valores);
    avisa(QStringLiteral("Pendências processadas"),
          resumo.vazio() ? QStringLiteral("Nenhuma NFCe pendente no período") : resumo.texto());
    return true;
}

bool GerenciadorNfce::processaPendencia(int codigo) {
    const NotaGerenciada* n = nota(codigo);
    if (!n) return false;
    const auto s = abre();
    if (!s) return false;
    nfce::TransmissaoNfce& t = *s->transmissao;
    const QString just = QString::fromLatin1(kJustificativaPendencia);
    if (n->semNota) {
        // A number drawn that never became a note: only voiding settles it.
        const bool ok = t.inutilizafaixa(n->nfce_numero, n->nfce_numero, just);
        avisa(ok ? QStringLiteral("O Número foi inutilizado !!") : QStringLiteral("Pendência não resolvida !!"),
              ok ? t.ultimaResposta().texto() : t.ultimoErro());
        return ok;
    }
    const auto r = linha(n->numero);
    if (!r) return false;
    if (sim(*r, "NFCe_Transmitida") || sim(*r, "NFCE_Numero_Inutilizado")) {
        avisa(QStringLiteral("A NFCe selecionada não está sinalizada com nenhuma pendência !!"));
        return false;
    }
    const bool temXml = t.carreganfce(n->numero);  // also makes the row current
    if (sim(*r, "NFCE_Emitida_em_Contingencia")) {
        // A contingency note is in the consumer's hands: it is sent, never voided.
        const bool ok = t.transmitecontingencia();
        avisa(ok ? QStringLiteral("A NFCe foi transmitida !!") : QStringLiteral("A NFCe não foi transmitida !!"),
              t.ultimaResposta().cStat ? t.ultimaResposta().texto() : QString());
        return true;
    }
    t.consultanfce();
    if (temXml && t.ultimaResposta().cStat == 0) {
        // No answer: the note may be at the authority; nothing is voided blind.
        avisa(QStringLiteral("Pendência não resolvida !!"), t.ultimoErro());
        return false;
    }
    const auto depois = linha(n->numero);
    if (depois && sim(*depois, "nfce_cancelada")) {
        avisa(QStringLiteral("Nota cancelada na base do SEFAZ !!"));
        return true;
    }
    if (depois && sim(*depois, "NFCe_Transmitida")) {
        const bool ok = t.cancelanfce(t.configuracao().confignf.NFCE_Motivo_Cancelamento);
        avisa(ok ? QStringLiteral("Nota cancelada na base do SEFAZ !!") : QStringLiteral("Pendência não resolvida !!"),
              ok ? t.ultimaResposta().texto() : t.ultimoErro());
        return true;
    }
    const bool ok = t.inutilizafaixa(n->nfce_numero, n->nfce_numero, just);
    avisa(ok ? QStringLiteral("O Número foi inutilizado !!") : QStringLiteral("Pendência não resolvida !!"),
          ok ? t.ultimaResposta().texto() : t.ultimoErro());
    return true;
}

namespace {

bool consultaNotas(GerenciadorNfce& g, nfce::SessaoNfce& s, data::OperatorPrompt& prompt, bool soSemProtocolo,
                   int& consultadas) {
    for (const NotaGerenciada& n : g.notas()) {
        if (n.semNota || (soSemProtocolo && !n.protocolo.isEmpty())) continue;
        prompt.progresso(QStringLiteral("Consultando NFCe %1").arg(n.nfce_numero));
        if (!s.transmissao->carreganfce(n.numero)) continue;
        s.transmissao->consultanfce();
        if (s.transmissao->ultimaResposta().cStat) ++consultadas;
    }
    prompt.progresso(QString());
    return consultadas > 0;
}

}  // namespace

bool GerenciadorNfce::consultaSemProtocolo() {
    const auto s = abre();
    if (!s) return false;
    int n = 0;
    consultaNotas(*this, *s, prompt_, true, n);
    avisa(QStringLiteral("Consulta concluída"), QStringLiteral("%1 NFCe consultada(s)").arg(n));
    return n > 0;
}

bool GerenciadorNfce::consultaTudo() {
    const auto s = abre();
    if (!s) return false;
    int n = 0;
    consultaNotas(*this, *s, prompt_, false, n);
    avisa(QStringLiteral("Consulta concluída"), QStringLiteral("%1 NFCe consultada(s)").arg(n));
    return n > 0;
}

bool GerenciadorNfce::arquiva(int codigo) {
    const NotaGerenciada* n = nota(codigo);
    const auto r = n && !n->semNota ? linha(n->numero) : std::nullopt;
    if (!r) {
        avisa(QStringLiteral("O número não tem NFCe gravada !!"));
        return false;
    }
    if (sim(*r, "NFCe_Transmitida") || sim(*r, "NFCE_Numero_Inutilizado") || !texto(*r, "NFCE_protocolo").isEmpty()) {
        avisa(QStringLiteral("O documento foi emitido normalmente !!"));
        return false;
    }
    const bool arquivada = sim(*r, "NFCe_Arquivada");
    // A contingency note was handed to the consumer: it must still be sent,
    // so it is never taken out of the automatic treatment.
    if (!arquivada && sim(*r, "NFCE_Emitida_em_Contingencia")) {
        avisa(QStringLiteral("A NFCe emitida em contingência ainda não foi transmitida. Não é possível arquivar !"));
        return false;
    }
    if (!pergunta(arquivada ? QStringLiteral("O documento selecionado será reativado para tratamento automático ?!")
                            : QStringLiteral("O documento selecionado será desativado para tratamento automático ?!")))
        return false;
    data::Transaction tx(banco_);
    banco_.exec(QStringLiteral("UPDATE nfce SET NFCe_Arquivada=? WHERE numero=?"), {!arquivada, n->numero});
    tx.commit();
    return true;
}

bool GerenciadorNfce::apaga(int codigo) {
    const NotaGerenciada* n = nota(codigo);
    const auto r = n && !n->semNota ? linha(n->numero) : std::nullopt;
    if (!r) {
        avisa(QStringLiteral("O número não tem NFCe gravada !!"));
        return false;
    }
    if (sim(*r, "NFCe_Transmitida") || sim(*r, "NFCE_Numero_Inutilizado") || sim(*r, "nfce_cancelada") ||
        !texto(*r, "NFCE_protocolo").isEmpty()) {
        avisa(QStringLiteral("A NFCe foi transmitida ou inutilizada. Não é possível excluir !"));
        return false;
    }
    if (sim(*r, "NFCE_Emitida_em_Contingencia")) {
        avisa(QStringLiteral("A NFCe emitida em contingência ainda não foi transmitida. Não é possível excluir !"));
        return false;
    }
    if (!pergunta(QStringLiteral("A NFCe não transmitida será excluída ?!"))) return false;
    data::Transaction tx(banco_);
    for (const char* tabela : {"nfce1", "nfce2", "nfce3", "nfce4", "nfce"})
        banco_.exec(QStringLiteral("DELETE FROM %1 WHERE numero=?").arg(QLatin1String(tabela)), {n->numero});
    tx.commit();
    return true;
}

QString GerenciadorNfce::nomeExportacao(int codigo) const {
    const NotaGerenciada* n = nota(codigo);
    return QDir(pasta_).filePath(
        QStringLiteral("NFCe-%1.xml").arg(n ? n->nfce_numero : 0, 6, 10, QLatin1Char('0')));
}

bool GerenciadorNfce::catalogada(int codigo) {
    const NotaGerenciada* n = nota(codigo);
    const auto r = n && !n->semNota ? linha(n->numero) : std::nullopt;
    if (!r || nomeSeguro(texto(*r, "arquivo_XML_Enviado")).isEmpty()) {
        avisa(QStringLiteral("O arquivo XML não está catalogado !"));
        return false;
    }
    return true;
}

bool GerenciadorNfce::exportaXml(int codigo, const QString& destino) {
    if (destino.trimmed().isEmpty()) {
        avisa(QStringLiteral("O nome do arquivo não foi informado !"));
        return false;
    }
    const NotaGerenciada* n = nota(codigo);
    const auto r = n && !n->semNota ? linha(n->numero) : std::nullopt;
    if (!r) return false;
    const QByteArray x = xml(texto(*r, "arquivo_XML_Enviado"));
    if (x.isEmpty()) {
        avisa(QStringLiteral("O arquivo XML não foi encontrado !"), texto(*r, "arquivo_XML_Enviado"));
        return false;
    }
    QString erro;
    if (!ambiente_.gravaArquivo(destino, x, &erro)) {
        avisa(QStringLiteral("Não foi possível gravar o arquivo !"), erro);
        return false;
    }
    return true;
}

int GerenciadorNfce::exportaArquivos(const QString& pasta) {
    int n = 0;
    for (const NotaGerenciada& nota : notas_) {
        const QString nome = nomeSeguro(nota.arquivoEnviado);
        if (nota.semNota || nome.isEmpty()) continue;
        prompt_.progresso(QStringLiteral("Exportando NFCe %1").arg(nota.nfce_numero));
        const QByteArray x = xml(nome);
        if (!x.isEmpty() && ambiente_.gravaArquivo(QDir(pasta).filePath(nome), x)) ++n;
    }
    prompt_.progresso(QString());
    avisa(QStringLiteral("Arquivos exportados: %1").arg(n), pasta);
    return n;
}

QString GerenciadorNfce::exportaCsv(const QString& nome, const QStringList& titulos,
                                    const std::vector<QStringList>& linhas) {
    QByteArray csv("\xEF\xBB\xBF");  // Excel reads the accents as UTF-8
    const auto linha = [&csv](const QStringList& valores) {
        for (const QString& v : valores) {
            QString t = v;
            t.replace(QLatin1Char(';'), QLatin1Char(','));
            t.replace(QLatin1Char('\n'), QLatin1Char(' '));
            csv += t.toUtf8() + ';';
        }
        csv += "\r\n";
    };
    linha(titulos);
    for (const QStringList& l : linhas) linha(l);
    const QString arquivo = nome + QStringLiteral(".csv");
    QString erro;
    if (!ambiente_.gravaArquivo(arquivo, csv, &erro)) {
        avisa(QStringLiteral("Não foi possível gravar o arquivo !"), erro);
        return {};
    }
    avisa(QStringLiteral("Os dados foram exportados para ") + arquivo);
    return arquivo;
}

std::optional<PacoteContabilidade> GerenciadorNfce::pacoteContabilidade() {
    const QString ini = filtro_.inicio.toString(QStringLiteral("dd/MM/yyyy"));
    const QString fim = filtro_.fim.toString(QStringLiteral("dd/MM/yyyy"));
    PacoteContabilidade p;

    // 1. The payments of the period by form.
    QStringList formas{QStringLiteral("RELATORIO DE FORMAS DE PAGAMENTO NA EMISSÂO DE NFCe "),
                       QStringLiteral("Do período de ") + ini + QStringLiteral(" a ") + fim,
                       QStringLiteral("  "),
                       QStringLiteral(" Forma de Pagamento     Valor R$   "),
                       QStringLiteral("==================== ==============")};
    for (const data::Row& f : formas_)
        formas << nomeTPag(f.value(QStringLiteral("forma")).toString()).leftJustified(20, QLatin1Char(' '), true) +
                      QLatin1Char(' ') + data::Valor2d(f.value(QStringLiteral("valor")).toDouble()).rightJustified(14);
    formas << QStringLiteral("==================== ==============");
    p.formas = QDir(pasta_).filePath(QStringLiteral("formas.txt"));
    QString erro;
    if (!ambiente_.gravaArquivo(p.formas, (formas.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8(),
                                &erro)) {
        avisa(QStringLiteral("Não foi possível gravar o arquivo !"), erro);
        return std::nullopt;
    }

    // 2. The authorised notes (nfeProc, with their protocol) into xml_temp,
    // emptied first so nothing of another period goes along.
    const QString temp = QDir(pasta_).filePath(QStringLiteral("xml_temp"));
    if (!ambiente_.criaPasta(temp)) {
        avisa(QStringLiteral("Não foi possível criar a pasta !"), temp);
        return std::nullopt;
    }
    for (const QString& f : ambiente_.lista(temp)) ambiente_.remove(QDir(temp).filePath(f));
    std::vector<std::pair<QString, QByteArray>> arquivos;
    QStringList faltando;
    for (const NotaGerenciada& n : notas_) {
        if (n.semNota || !n.transmitida || n.cancelada || n.denegada) continue;
        const QString nome = nomeSeguro(n.arquivoEnviado);
        if (nome.isEmpty()) continue;
        prompt_.progresso(QStringLiteral("Consultando NFCe %1").arg(n.nfce_numero));
        const QByteArray x = xml(nome);
        if (!x.contains("<nfeProc")) {
            faltando << QStringLiteral("NFCe %1: %2").arg(n.nfce_numero).arg(nome);
            continue;
        }
        if (!ambiente_.gravaArquivo(QDir(temp).filePath(nome), x, &erro)) {
            prompt_.progresso(QString());
            avisa(QStringLiteral("Não foi possível gravar o arquivo !"), erro);
            return std::nullopt;
        }
        arquivos.emplace_back(nome, x);
        p.notas << nome;
    }
    prompt_.progresso(QString());
    if (arquivos.empty()) {
        avisa(QStringLiteral("Nenhuma NFCe autorizada no período !!"), ini + QStringLiteral(" a ") + fim);
        return std::nullopt;
    }

    // 3. The zip, then the copies go.
    prompt_.progresso(QStringLiteral("Zipando arquivos..."));
    const auto sistema = banco_.selectOne(QStringLiteral("SELECT cnpj, razao FROM sistema ORDER BY codigo"));
    const QString cnpj = sistema ? sistema->at(0).toString().trimmed() : QString();
    QString digitos;
    for (const QChar c : cnpj)
        if (c.isDigit()) digitos += c;
    p.zip = QDir(temp).filePath(QStringLiteral("XML_NFCe_") + digitos + QLatin1Char('_') +
                                filtro_.inicio.toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char('_') +
                                filtro_.fim.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(".zip"));
    const bool gravado = ambiente_.gravaArquivo(p.zip, zipa(arquivos, ambiente_.agora()), &erro);
    for (const QString& nome : p.notas) ambiente_.remove(QDir(temp).filePath(nome));
    prompt_.progresso(QString());
    if (!gravado) {
        avisa(QStringLiteral("Não foi possível gravar o arquivo !"), erro);
        return std::nullopt;
    }
    if (!faltando.isEmpty()) {
        prompt_.beep();
        prompt_.alertalista(QStringLiteral("NFCe sem XML autorizado encontrado (fora do arquivo zip)"),
                            QStringLiteral("* * *"), &faltando, false, data::Mensagem);
    }
    p.assunto = QStringLiteral("Arquivos XML de NFCe - ") + cnpj + QLatin1Char(' ') +
                (sistema ? sistema->at(1).toString().trimmed() : QString());
    return p;
}

}  // namespace balcora::nfcemgr
