/*
 * Stores each NFC-e in the shop's tables and keeps copies of its XML. `gravanfce` first writes the
 * XML copy to the working folder and to the back office, queueing it under "pendentes" when the
 * file service refuses it. It then finds the row already holding the note's number, or draws a new
 * key, and builds one batch: the header is updated or inserted, the old items and payments are
 * deleted, and new `nfce1`/`nfce2` rows are added. The batch runs through `executa` after the
 * `antesDeGravar` hook, and the stored row becomes `atual_`, which `registraevento` needs.
 */
#include "nfce/gravanfce.h"

#include <QDir>
#include <QLoggingCategory>
#include <algorithm>
#include <cmath>

#include "data/arquivos.h"
#include "data/contadores.h"
#include "data/transaction.h"
#include "link/retaguarda.h"

// Warnings about copies that were not written or not sent go here; none of them stops a store.
Q_LOGGING_CATEGORY(lcGravaNfce, "balcora.nfce")

namespace balcora::nfce {

namespace {

// Amounts are kept as the store has always written them: five decimals.
double cinco(double v) {
    // NaN or infinity is stored as 0 rather than handed to the database.
    if (!std::isfinite(v)) return 0;
    // Rounds to the nearest 0.00001: 1.234567 → 123456.7 → 123457 → 1.23457.
    return std::round(v * 100000.0) / 100000.0;
}

// a ÷ b, 0 when b is 0 (an item of price or quantity 0 has no rate).
double razao(double a, double b) { return b == 0 ? 0 : a / b; }

// nullopt for a missing or NULL column, so `desc_status_transmissao` can tell NULL from false.
std::optional<bool> flag(const data::Row& r, const char* coluna) {
    const QVariant v = r.value(QString::fromLatin1(coluna));
    if (!v.isValid() || v.isNull()) return std::nullopt;
    return v.toBool();
}

// Drops the milliseconds; an invalid time is returned unchanged.
QTime aoSegundo(const QTime& t) { return t.isValid() ? QTime(t.hour(), t.minute(), t.second()) : t; }

// A note whose `tpEmis` equals this is stored with `NFCE_Emitida_em_Contingencia` true.
constexpr int kEmissaoContingencia = 9;

// A key is exactly 44 characters, each one a digit by `QChar::isDigit`.
bool ehChave(const QString& c) {
    return c.size() == 44 && std::all_of(c.begin(), c.end(), [](QChar ch) { return ch.isDigit(); });
}

}  // namespace

QString arquivoNaoEnviado(qint64 nNF) { return QStringLiteral("nfce-%1.xml").arg(nNF); }

QString arquivoAutorizado(const QString& chave) { return chave + QStringLiteral(".xml"); }

// Each step may overwrite `s`. A non-NULL cancel flag ends the decision, so voided with cancelada
// false gives "Número inutilizado" and the transmission flags are never read.
QString desc_status_transmissao(const FlagsNfce& f) {
    QString s = QStringLiteral("Não enviada");
    if (f.NFCE_Numero_Inutilizado.value_or(false)) s = QStringLiteral("Número inutilizado");
    if (f.nfce_cancelada) return *f.nfce_cancelada ? QStringLiteral("Cancelada") : s;
    // A NULL transmission flag leaves `s`. False without contingency also leaves it ("Não enviada"
    // or "Número inutilizado").
    if (f.NFCe_Transmitida) {
        const bool contingencia = f.NFCE_Emitida_em_Contingencia.value_or(false);
        if (*f.NFCe_Transmitida)
            s = contingencia ? QStringLiteral("Emitida em contingência") : QStringLiteral("Transmitida");
        else if (contingencia)
            s = QStringLiteral("Contingência p/Transmitir");
    }
    return s;
}

// Reads the four columns by name in FlagsNfce's field order; each missing or NULL column becomes
// nullopt.
QString desc_status_transmissao(const data::Row& r) {
    return desc_status_transmissao(FlagsNfce{flag(r, "NFCE_Numero_Inutilizado"),
                                             flag(r, "nfce_cancelada"), flag(r, "NFCe_Transmitida"),
                                             flag(r, "NFCE_Emitida_em_Contingencia")});
}

// NULL counts as "Normal", the same as false.
QString Desc_nf_estornar(const QVariant& v) {
    return !v.isNull() && v.toBool() ? QStringLiteral("Estornar") : QStringLiteral("Normal");
}

GravacaoNfce::GravacaoNfce(data::Database& banco, link::Retaguarda& retaguarda,
                           ConfiguracaoGravacao cfg, platform::Ambiente& ambiente)
    : banco_(banco),
      retaguarda_(retaguarda),
      cfg_(std::move(cfg)),
      ambiente_(ambiente) {}

QString GravacaoNfce::pastaXmlLocal() const {
    return QDir(cfg_.pastaTrabalho).filePath(QStringLiteral("xml"));
}

// Plain concatenation with "/", unlike the QDir paths of the local folders.
QString GravacaoNfce::pastaXmlRetaguarda() const { return cfg_.pastaDados + QStringLiteral("/xml/nfce"); }

// The queue lives inside the local "xml" folder, beside the copies that are kept.
QString GravacaoNfce::pastaPendentes() const {
    return QDir(pastaXmlLocal()).filePath(QStringLiteral("pendentes"));
}

// For nNF 123 the name ends "_000000123.txt". The millisecond timestamp keeps two stores of the
// same note in separate files.
QString GravacaoNfce::arquivoScript(qint64 nNF) const {
    return QDir(cfg_.pastaTrabalho)
        .filePath(QStringLiteral("temp/NFCe_%1_%2.txt")
                      .arg(ambiente_.agora().toString(QStringLiteral("yyyyMMddhhmmsszzz")))
                      .arg(nNF, 9, 10, QLatin1Char('0')));
}

// When several rows carry the number, the lowest key wins. nullopt means no row holds it yet.
std::optional<int> GravacaoNfce::linhaDoNumero(qint64 nNF) {
    const QVariant v = banco_.scalar(
        QStringLiteral("SELECT numero FROM nfce WHERE nfce_numero=? ORDER BY numero LIMIT 1"), {nNF});
    if (!v.isValid() || v.isNull()) return std::nullopt;
    return v.toInt();
}

int GravacaoNfce::novaLinha() { return data::proximonumero(banco_, data::Contador::NFCe); }

// Only builds the insert, so callers can add it to a larger batch. Date and time come from one
// clock reading, so they agree.
data::BoundStatement GravacaoNfce::instrucaoEvento(int numero, int cStat, const QString& cMotivo,
                                                   const QString& obs,
                                                   const QString& protocolo) const {
    const QDateTime agora = ambiente_.agora();
    return data::buildInsert(banco_.catalog(), QStringLiteral("nfce4"),
                             {{"numero", numero},
                              {"data", agora.date()},
                              {"hora", aoSegundo(agora.time())},
                              {"cStat", cStat},
                              {"cMotivo", cMotivo},
                              {"obs", obs},
                              {"protocolo", protocolo}});
}

// `atual_` is set by a successful `gravanfce` or by `posiciona`. The single insert runs in its own
// transaction.
void GravacaoNfce::registraevento(int cStat, const QString& cMotivo, const QString& obs,
                                  const QString& protocolo) {
    if (atual_ <= 0)
        throw data::DatabaseError(QStringLiteral("Nenhuma NFC-e selecionada para registrar o evento."));
    const data::BoundStatement s = instrucaoEvento(atual_, cStat, cMotivo, obs, protocolo);
    data::Transaction tx(banco_);
    banco_.exec(s.sql, s.params);
    tx.commit();
}

void GravacaoNfce::executa(const data::StatementBatch& lote, qint64 nNF) {
    lote.run(banco_, ambiente_, arquivoScript(nNF));
}

// A failed local write is only logged; the copy is still sent to the back office.
bool GravacaoNfce::copiaXml(const QString& arquivo, const QByteArray& xml) {
    QString erro;
    if (!ambiente_.gravaArquivo(QDir(pastaXmlLocal()).filePath(arquivo), xml, &erro))
        qCWarning(lcGravaNfce).noquote() << "não foi possível gravar a cópia local de" << arquivo << erro;
    // With a local shop database the back-office folder is created first.
    if (cfg_.local) ambiente_.criaPasta(pastaXmlRetaguarda());
    const QString pendente = QDir(pastaPendentes()).filePath(arquivo);
    if (retaguarda_.enviaarquivo(QString::fromUtf8(xml), pastaXmlRetaguarda(), arquivo)) {
        // An older queued copy of the same name must never overwrite this one.
        ambiente_.remove(pendente);
        // Once the service takes a copy, the queue is flushed while the service is known to be up.
        reenviaCopias();
        return true;
    }
    const QString motivo = retaguarda_.ultimoerro();
    qCWarning(lcGravaNfce).noquote()
        << "cópia" << arquivo << "não enviada à retaguarda, fica na fila"
        << (motivo.isEmpty() ? QString() : QStringLiteral("(") + motivo + u')');
    // A failed queue write is also only logged. The store goes on either way.
    if (!ambiente_.gravaArquivo(pendente, xml, &erro))
        qCWarning(lcGravaNfce).noquote() << "não foi possível pôr" << arquivo << "na fila" << erro;
    return false;
}

int GravacaoNfce::copiasPendentes() const {
    // Each entry in the queue folder counts as one pending copy.
    return int(ambiente_.lista(pastaPendentes()).size());
}

// Works in the order `ambiente_.lista` gives the names. It stops at the first file that cannot be
// read or sent, so it and the rest stay queued. For example, with 3 queued and the second failing,
// it returns 2.
int GravacaoNfce::reenviaCopias() {
    const QDir pasta(pastaPendentes());
    QStringList nomes = ambiente_.lista(pasta.path());
    while (!nomes.isEmpty()) {
        const QString nome = nomes.first();
        const std::optional<QByteArray> xml = ambiente_.le(pasta.filePath(nome));
        if (!xml) break;
        if (!retaguarda_.enviaarquivo(QString::fromUtf8(*xml), pastaXmlRetaguarda(), nome)) break;
        ambiente_.remove(pasta.filePath(nome));
        nomes.removeFirst();
    }
    return int(nomes.size());
}

void GravacaoNfce::enviaWeb(const QString& chave, const QByteArray& xml) {
    // The temporary file is named by the key and is posted only if it was written. It is removed
    // in both cases.
    const QString temp =
        QDir(cfg_.pastaTrabalho).filePath(QStringLiteral("temp/nfce_") + chave + QStringLiteral(".xml"));
    if (ambiente_.gravaArquivo(temp, xml) && !retaguarda_.enviawebxml(temp))
        qCInfo(lcGravaNfce).noquote() << "cópia web de" << chave << "não enviada";
    ambiente_.remove(temp);
}

int GravacaoNfce::gravanfce(const fiscal::Nota& nota, const QByteArray& xml,
                            const VendaDaNota& venda) {
    const qint64 nNF = nota.ide.nNF;
    // Authorised means the answer carried a protocol number.
    const bool autorizada = !nota.prot.nProt.isEmpty();
    // The key names files here and on the file service: only a real key
    // (44 digits) may, whatever the authority's answer carried.
    const QString chaveAutorizada = ehChave(nota.prot.chNFe) ? nota.prot.chNFe
                                    : ehChave(nota.chave)    ? nota.chave
                                                             : QString();
    // For nNF 42 without authorisation, both names are "nfce-42.xml". Authorised with a 44-digit
    // key, the sent name becomes key + ".xml" and the other stays "nfce-42.xml".
    const QString naoEnviado = arquivoNaoEnviado(nNF);
    const QString enviado =
        autorizada && !chaveAutorizada.isEmpty() ? arquivoAutorizado(chaveAutorizada) : naoEnviado;

    // The copies first: the XML is the legal document, and a failed store
    // below must not lose it.
    copiaXml(enviado, xml);
    if (autorizada && !chaveAutorizada.isEmpty()) enviaWeb(chaveAutorizada, xml);

    // Reusing the row of the same number is what lets the store after authorisation update the row
    // written before sending.
    const std::optional<int> existente = linhaDoNumero(nNF);
    // A new key is drawn before the batch, since `novaLinha` runs its own transaction and needs
    // none open.
    const int numero = existente ? *existente : novaLinha();

    const fiscal::IcmsTot& t = nota.total;
    // The PIS and COFINS bases below are filled with the ICMS base `vBC`.
    data::Values cabecalho = {
        {"nfce_numero", nNF},
        {"nfce_data_emissao", nota.ide.dhEmi.date()},
        {"nfce_hora_emissao", aoSegundo(nota.ide.dhEmi.time())},
        // A row stored again keeps the old program's two readings of an
        // empty customer: 1 (the consumer) when created, 0 when rewritten.
        {"destinatario_codigo", venda.cliente.value_or(existente ? 0 : 1)},
        {"destinatario_nome", nota.dest ? nota.dest->xNome : QString()},
        {"total_vl_prod", cinco(t.vProd)},
        {"total_vl_desconto", cinco(t.vDesc)},
        {"total_base_icms", cinco(t.vBC)},
        {"total_vl_icms", cinco(t.vICMS)},
        {"total_base_st", cinco(t.vBCST)},
        {"total_vl_st", cinco(t.vST)},
        {"total_vl_seguro", cinco(t.vSeg)},
        {"total_vl_despesas", cinco(t.vOutro)},
        {"total_base_pis", cinco(t.vBC)},
        {"total_vl_pis", cinco(t.vPIS)},
        {"total_base_cofins", cinco(t.vBC)},
        {"total_vl_cofins", cinco(t.vCOFINS)},
        {"NFCe_Transmitida", autorizada},
        {"NFCE_Emitida_em_Contingencia", nota.ide.tpEmis == kEmissaoContingencia},
        {"NFCE_Numero_da_Venda", venda.numero},
        {"NFCE_protocolo", nota.prot.nProt},
        {"NFCE_chave", nota.prot.chNFe},
        {"arquivo_XML_Enviado", enviado},
        {"arquivo_XML_nao_Enviado", naoEnviado},
    };

    data::StatementBatch lote;
    // The old items and payments are deleted in the same batch as the update, so a failed run
    // keeps the old ones.
    if (existente) {
        lote.add(QStringLiteral("DELETE FROM nfce1 WHERE numero=?"), {numero});
        lote.add(QStringLiteral("DELETE FROM nfce2 WHERE numero=?"), {numero});
        lote.add(data::buildUpdate(banco_.catalog(), QStringLiteral("nfce"), cabecalho,
                                   QStringLiteral("numero=?"), {numero}));
    } else {
        // Only a new row binds its key as a column; an update names the key in its WHERE.
        cabecalho.insert(cabecalho.begin(), {QStringLiteral("numero"), numero});
        lote.insert(banco_, QStringLiteral("nfce"), cabecalho);
    }

    for (const fiscal::Det& d : nota.det) {
        const fiscal::Prod& p = d.prod;
        // The catalogue code is looked up by the item's reference. An empty reference, or one with
        // no match, stores 0.
        const QVariant codigo =
            p.cProd.isEmpty()
                ? QVariant()
                : banco_.scalar(QStringLiteral("SELECT codigo FROM produtos WHERE ref=? "
                                               "ORDER BY codigo LIMIT 1"),
                                {p.cProd});
        // desconto_percentual is vDesc ÷ vUnCom × 100: 1.50 off a unit price of 10 gives 15.
        // valor_liquido_unitario is vProd ÷ qCom.
        lote.insert(banco_, QStringLiteral("nfce1"),
                    {{"numero", numero},
                     {"cfop", p.CFOP},
                     {"codigo", codigo.isValid() && !codigo.isNull() ? codigo.toInt() : 0},
                     {"ref", p.cProd},
                     {"descricao", p.xProd},
                     {"un", p.uCom},
                     {"barra", p.cEAN},
                     {"cst_csosn", d.icms.CSOSN},
                     {"ncm", p.NCM},
                     {"cst_pis", d.pis.CST},
                     {"cst_cofins", d.cofins.CST},
                     {"qtde", cinco(p.qCom)},
                     {"valor_bruto_unitario", cinco(p.vUnCom)},
                     {"desconto_percentual", cinco(razao(p.vDesc, p.vUnCom) * 100)},
                     {"desconto_valor", cinco(p.vDesc)},
                     {"valor_liquido_unitario", cinco(razao(p.vProd, p.qCom))},
                     {"aliquota_icms", cinco(d.icms.pICMS)},
                     {"aliquota_pis", cinco(d.pis.aliquota)},
                     {"aliquota_cofins", cinco(d.cofins.aliquota)},
                     {"vBCSTRet", cinco(d.icms.vBCSTRet)},
                     {"vICMSSTRet", cinco(d.icms.vICMSSTRet)},
                     {"pST", cinco(d.icms.pST)}});
    }
    for (const fiscal::DetPag& pg : nota.pag.detPag)
        lote.insert(banco_, QStringLiteral("nfce2"),
                    {{"numero", numero}, {"forma", pg.tPag}, {"valor", cinco(pg.vPag)}});

    // The hook may add, change or drop statements before anything runs.
    if (antesDeGravar) antesDeGravar(lote);
    executa(lote, nNF);
    // Set only after `executa` returns, so a failed store leaves the previous current row.
    atual_ = numero;
    return numero;
}

}  // namespace balcora::nfce
