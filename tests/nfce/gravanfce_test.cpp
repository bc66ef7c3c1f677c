// The NFC-e store on both backends: one row per note number with its items
// and payments replaced on a second store, all-or-nothing, the event log,
// the status texts, and the XML copies (working folder, back office through
// the file service or directly, the web copy) with the retry queue.
#include "nfce/gravanfce.h"

#include <httplib.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTimeZone>
#include <atomic>

#include "data/schemabuilder.h"
#include "data/schemacatalog.h"
#include "fakes/centralfalsa.h"
#include "link/protocolo.h"
#include "link/retaguarda.h"
#include "nfce/configuracao.h"
#include "support/testdb.h"

namespace balcora::nfcetest {
namespace {

using namespace balcora::nfce;
using fiscal::Nota;

// The fixed clock given to both the back-office link and the store. Its date and its time down to
// the millisecond appear in event rows and in the statement-file name: 10:31:07.250 becomes
// 103107250 in NFCe_20250115103107250_000000123.txt.
const QDateTime kAgora(QDate(2025, 1, 15), QTime(10, 31, 7, 250));
// The key set on the note before sending, and repeated as prot.chNFe after authorisation. The
// tests expect the authorised XML to be filed as kChave + ".xml".
const QString kChave = "35250111222333000181650010000001231800294897";

// A note of number 123 (sale 4711): two items (one a product known by its
// reference) and two payments, as built before sending.
Nota notaDeTeste(qint64 nNF = 123) {
    Nota n;
    n.chave = kChave;
    n.ide.nNF = nNF;
    // The emission time carries 900 ms and a UTC-3 offset. The stored row is expected to keep the
    // date 2025-01-15 and the time 10:30:05, with the milliseconds dropped.
    n.ide.dhEmi = QDateTime(QDate(2025, 1, 15), QTime(10, 30, 5, 900), QTimeZone(-3 * 3600));
    n.ide.tpEmis = 1;
    fiscal::Dest d;
    d.CPF = "12345678909";
    // The apostrophe lets the failure test check that the statement file writes text literals with
    // the quote doubled, as D''ARC.
    d.xNome = "JOANA D'ARC SILVA";
    n.dest = d;
    // vProd is computed as q × vUn. The first item gives 3 × 12.5 = 37.5, which equals
    // total.vProd; the second item has price 0, so its vProd is 0.
    const auto item = [](const char* cProd, const char* xProd, double q, double vUn, double vDesc) {
        fiscal::Det det;
        det.prod.cProd = cProd;
        det.prod.cEAN = "SEM GTIN";
        det.prod.xProd = xProd;
        det.prod.NCM = "21069090";
        det.prod.CFOP = "5102";
        det.prod.uCom = "UN";
        det.prod.qCom = q;
        det.prod.vUnCom = vUn;
        det.prod.vProd = q * vUn;
        det.prod.vDesc = vDesc;
        det.icms.CSOSN = "102";
        det.icms.pICMS = 0;
        det.pis.CST = "01";
        det.pis.aliquota = 1.65;
        det.cofins.CST = "01";
        det.cofins.aliquota = 7.6;
        return det;
    };
    // "REF-1" matches two products and the store is expected to take the first (codigo 5). "999"
    // matches no reference, so its stored codigo is expected to be 0.
    n.det << item("REF-1", "PARAFUSO", 3, 12.5, 1.25) << item("999", "SERVICO", 1, 0, 0);
    n.det[1].icms.CSOSN.clear();  // a normal-regime row: no CSOSN
    // The retained-ST values on the second item are read back from its nfce1 row as vBCSTRet,
    // vICMSSTRet and pST.
    n.det[1].icms.vBCSTRet = 10;
    n.det[1].icms.vICMSSTRet = 1.8;
    n.det[1].icms.pST = 18;
    // Each total has a distinct value so that every total column can be matched on its own. vBC
    // (36.25) is also expected as the PIS and COFINS base.
    n.total.vProd = 37.5;
    n.total.vDesc = 1.25;
    n.total.vBC = 36.25;
    n.total.vICMS = 6.525;
    n.total.vBCST = 1;
    n.total.vST = 2;
    n.total.vSeg = 3;
    n.total.vOutro = 4;
    n.total.vPIS = 0.59813;
    n.total.vCOFINS = 2.755;
    n.total.vNF = 36.25;
    // The two payments, 20 + 16.25, add up to vNF 36.25.
    fiscal::DetPag dinheiro;
    dinheiro.tPag = "01";
    dinheiro.vPag = 20;
    fiscal::DetPag cartao;
    cartao.tPag = "03";
    cartao.vPag = 16.25;
    n.pag.detPag << dinheiro << cartao;
    return n;
}

// The same note after authorisation: one item and one payment left (a
// rebuilt note), protocol and key from the authority.
Nota autorizada(Nota n) {
    // Dropping the last item and the last payment means a second store that added child rows would
    // leave 2 each instead of 1. The one remaining payment takes the whole 36.25.
    n.det.removeLast();
    n.pag.detPag.removeLast();
    n.pag.detPag[0].vPag = 36.25;
    // With the authority's protocol and key set, the stored row is expected to read as transmitted
    // and to carry both values.
    n.prot.nProt = "135250000012345";
    n.prot.chNFe = kChave;
    n.prot.cStat = 100;
    return n;
}

// Reads the whole file. If the file cannot be opened it returns "<ausente>", so a missing file
// never compares equal to expected content, not even to empty content.
QByteArray le(const QString& arquivo) {
    QFile f(arquivo);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<ausente>");
}

// The shop's file service: takes ENVIO requests into `recebidos` (name →
// text) while `ativo`; otherwise answers 503, as a service that is down.
// Web uploads are recorded by the double itself.
struct ServicoArquivos {
    testes::CentralFalsa http;
    // Flipped by the test body while the request handler reads it, so it is atomic.
    std::atomic<bool> ativo{true};
    // Guards recebidos and envios, which the request handler writes.
    std::mutex m;
    QMap<QString, QString> recebidos;
    QStringList envios;  // "pasta|arquivo" in order

    ServicoArquivos() {
        http.trata([this](const httplib::Request& q, httplib::Response& r) {
            // The upload path is checked before ativo, so web copies still succeed while the file
            // service answers 503. Only ENVIO traffic is affected by the outage.
            if (q.path.rfind("/upload.php", 0) == 0) {
                r.set_content("ok", "text/html");
                return;
            }
            if (!ativo) {
                r.status = 503;
                return;
            }
            // The body is form-encoded: it is decoded first, then its fields are picked out with
            // valorxml. Requests of any other tpreq still get OK but are not recorded.
            const QString t = link::decodificaformulario(QByteArray::fromStdString(q.body));
            if (link::valorxml(t, "tpreq") == "ENVIO") {
                std::lock_guard trava(m);
                const QString arquivo = link::valorxml(t, "arquivo");
                // recebidos is keyed by file name, so a later send of the same name replaces the
                // text and only the newest one stays. envios keeps every send in order, repeats
                // included.
                recebidos[arquivo] = link::valorxml(t, "texto");
                envios << link::valorxml(t, "pasta") + "|" + arquivo;
            }
            r.set_content(link::textoresposta("OK").toStdString(), "text/xml");
        });
    }
    // Counts the recorded requests whose target starts with /upload.php, whatever their answer
    // was.
    int uploads() const {
        int n = 0;
        for (const auto& p : http.pedidos()) n += p.alvo.startsWith("/upload.php");
        return n;
    }
};

class GravaNfce : public testsupport::BothBackends {
protected:
    // The sistema sequence starts at 40, so the first store is expected to draw 41. Two products
    // share REF-1 to check that the first one is taken. Every test starts in remote mode.
    void SetUp() override {
        BothBackends::SetUp();
        // Stops here when the backend is skipped or the base setup already failed, before touching
        // db().
        if (IsSkipped() || HasFatalFailure()) return;
        data::applySchema(db(), data::SchemaCatalog::standard(), "banco");
        db().insert("sistema", {{"codigo", 1}, {"uf", "SP"}, {"NFCe_Numero_sequencial", 40}});
        db().insert("produtos", {{"codigo", 5}, {"ref", "REF-1"}, {"descricao", "PARAFUSO"}});
        db().insert("produtos", {{"codigo", 6}, {"ref", "REF-1"}, {"descricao", "OUTRO"}});
        abre(false);
    }

    // gravacao is dropped first, before the Retaguarda it was built on is replaced. The two are
    // then rebuilt in that order.
    void abre(bool local) {
        gravacao.reset();
        link::ConfiguracaoRetaguarda cfg;
        cfg.local = local;
        cfg.hostservidor = "servidor";
        cfg.portaservidor = servico.http.porta();
        // Web uploads go to the double's /upload.php path, with the folder given in the query
        // string.
        cfg.urlwebupload = servico.http.url("/upload.php?pasta=arquivos&");
        cfg.pastatrabalho = trabalho.path();
        cfg.tempolimitems = 2000;
        link::Retaguarda::Ligacoes l;
        l.relogio = [] { return kAgora; };
        l.resolvedor = [](const QString&) { return QString("127.0.0.1"); };
        l.internet = [] { return true; };
        retaguarda = std::make_unique<link::Retaguarda>(cfg, l);
        ConfiguracaoGravacao g;
        g.pastaTrabalho = trabalho.path();
        // In remote mode the back-office folder is a server-side path that only appears in the
        // ENVIO pasta field. In local mode it is the temporary dados folder, written directly.
        g.pastaDados = local ? dados.path() : QStringLiteral("/srv/loja/dados");
        g.local = local;
        gravacao = std::make_unique<GravacaoNfce>(db(), *retaguarda, g, [] { return kAgora; });
    }

    // Counts the rows of one note number in a child or main table. The table name is formatted
    // into the query; the number is bound.
    int conta(const char* tabela, int numero) {
        return db().scalar(QString("SELECT count(*) FROM %1 WHERE numero=?").arg(tabela), {numero})
            .toInt();
    }
    int total(const char* tabela) {
        return db().scalar(QString("SELECT count(*) FROM %1").arg(tabela)).toInt();
    }
    // Fetches the nfce row by the number gravanfce returned, not by nfce_numero.
    data::Row linha(int numero) {
        auto r = db().selectOne("SELECT * FROM nfce WHERE numero=?", {numero});
        EXPECT_TRUE(r.has_value());
        return *r;
    }

    // trabalho receives the xml/ and temp/ subfolders. dados is used only in local mode.
    QTemporaryDir trabalho, dados;
    ServicoArquivos servico;
    std::unique_ptr<link::Retaguarda> retaguarda;
    std::unique_ptr<GravacaoNfce> gravacao;
};

// Storing the same note twice is expected to return the same number and leave the sequence at 41.
// The second store replaces the items and payments and fills in the authorisation fields.
TEST_P(GravaNfce, ANoteStoredBeforeSendingAndAgainAfterAuthorisationKeepsOneRow) {
    const Nota antes = notaDeTeste();
    const int numero = gravacao->gravanfce(antes, "<NFe>v1</NFe>", {4711, std::nullopt});
    EXPECT_EQ(numero, 41);  // drawn from NFCe_Numero_sequencial
    EXPECT_EQ(gravacao->atual(), 41);

    data::Row r = linha(numero);
    EXPECT_EQ(r["nfce_numero"].toInt(), 123);
    EXPECT_EQ(r["nfce_data_emissao"].toDate(), QDate(2025, 1, 15));
    EXPECT_EQ(r["nfce_hora_emissao"].toTime(), QTime(10, 30, 5));
    EXPECT_EQ(r["destinatario_codigo"].toInt(), 1);  // no customer, new row: the consumer
    EXPECT_EQ(r["destinatario_nome"].toString(), "JOANA D'ARC SILVA");
    const std::pair<const char*, double> totais[] = {
        {"total_vl_prod", 37.5},   {"total_vl_desconto", 1.25}, {"total_base_icms", 36.25},
        {"total_vl_icms", 6.525},  {"total_base_st", 1},        {"total_vl_st", 2},
        {"total_vl_seguro", 3},    {"total_vl_despesas", 4},    {"total_base_pis", 36.25},
        {"total_vl_pis", 0.59813}, {"total_base_cofins", 36.25}, {"total_vl_cofins", 2.755}};
    // The base_pis and base_cofins columns are expected to equal vBC (36.25), since the note has
    // no separate PIS or COFINS base.
    for (const auto& [coluna, valor] : totais) EXPECT_DOUBLE_EQ(r[coluna].toDouble(), valor) << coluna;
    EXPECT_FALSE(r["NFCe_Transmitida"].toBool());
    EXPECT_FALSE(r["NFCE_Emitida_em_Contingencia"].toBool());
    EXPECT_TRUE(r["nfce_cancelada"].isNull());
    EXPECT_EQ(r["NFCE_Numero_da_Venda"].toInt(), 4711);
    EXPECT_EQ(r["NFCE_protocolo"].toString(), "");
    EXPECT_EQ(r["nfce_chave"].toString(), "");
    // Before authorisation, both file columns hold the pre-send name nfce-<nNF>.xml.
    EXPECT_EQ(r["arquivo_XML_Enviado"].toString(), "nfce-123.xml");
    EXPECT_EQ(r["arquivo_XML_nao_Enviado"].toString(), "nfce-123.xml");
    EXPECT_EQ(desc_status_transmissao(r), "Não enviada");

    const data::Rows itens = db().select(
        "SELECT * FROM nfce1 WHERE numero=? ORDER BY ref", {numero});
    ASSERT_EQ(itens.size(), 2u);
    const data::Row& i = itens[1];  // REF-1
    EXPECT_EQ(i["codigo"].toInt(), 5);  // first product with that reference
    EXPECT_EQ(i["cfop"].toString(), "5102");
    EXPECT_EQ(i["descricao"].toString(), "PARAFUSO");
    EXPECT_EQ(i["un"].toString(), "UN");
    EXPECT_EQ(i["barra"].toString(), "SEM GTIN");
    EXPECT_EQ(i["cst_csosn"].toString(), "102");
    EXPECT_EQ(i["ncm"].toString(), "21069090");
    EXPECT_EQ(i["cst_pis"].toString(), "01");
    EXPECT_EQ(i["cst_cofins"].toString(), "01");
    EXPECT_DOUBLE_EQ(i["qtde"].toDouble(), 3);
    EXPECT_DOUBLE_EQ(i["valor_bruto_unitario"].toDouble(), 12.5);
    EXPECT_DOUBLE_EQ(i["desconto_percentual"].toDouble(), 10);  // 1.25 ÷ 12.5 × 100
    EXPECT_DOUBLE_EQ(i["desconto_valor"].toDouble(), 1.25);
    EXPECT_DOUBLE_EQ(i["valor_liquido_unitario"].toDouble(), 12.5);  // vProd ÷ qCom
    EXPECT_DOUBLE_EQ(i["aliquota_pis"].toDouble(), 1.65);
    EXPECT_DOUBLE_EQ(i["aliquota_cofins"].toDouble(), 7.6);
    // Ordering by ref puts "999" before "REF-1", because digits sort before letters.
    const data::Row& s = itens[0];  // "999": no such product, price 0
    EXPECT_EQ(s["codigo"].toInt(), 0);
    EXPECT_EQ(s["cst_csosn"].toString(), "");
    EXPECT_DOUBLE_EQ(s["desconto_percentual"].toDouble(), 0);
    EXPECT_DOUBLE_EQ(s["vBCSTRet"].toDouble(), 10);
    EXPECT_DOUBLE_EQ(s["vICMSSTRet"].toDouble(), 1.8);
    EXPECT_DOUBLE_EQ(s["pST"].toDouble(), 18);
    const data::Rows pags =
        db().select("SELECT forma, valor FROM nfce2 WHERE numero=? ORDER BY forma", {numero});
    ASSERT_EQ(pags.size(), 2u);
    EXPECT_EQ(pags[0]["forma"].toString(), "01");
    EXPECT_DOUBLE_EQ(pags[1]["valor"].toDouble(), 16.25);

    // Authorised: stored again under the same key.
    const Nota depois = autorizada(antes);
    // The same number comes back and the children are replaced: one item and one payment worth
    // 36.25.
    EXPECT_EQ(gravacao->gravanfce(depois, "<nfeProc>v2</nfeProc>", {4711, std::nullopt}), numero);
    EXPECT_EQ(total("nfce"), 1);
    EXPECT_EQ(conta("nfce1", numero), 1);
    EXPECT_EQ(conta("nfce2", numero), 1);
    EXPECT_DOUBLE_EQ(db().scalar("SELECT valor FROM nfce2 WHERE numero=?", {numero}).toDouble(), 36.25);
    EXPECT_EQ(db().scalar("SELECT NFCe_Numero_sequencial FROM sistema").toInt(), 41);  // no new key
    r = linha(numero);
    EXPECT_TRUE(r["NFCe_Transmitida"].toBool());
    EXPECT_EQ(r["NFCE_protocolo"].toString(), "135250000012345");
    EXPECT_EQ(r["nfce_chave"].toString(), kChave);
    // After authorisation arquivo_XML_Enviado takes the key-based name, while
    // arquivo_XML_nao_Enviado keeps the pre-send name.
    EXPECT_EQ(r["arquivo_XML_Enviado"].toString(), kChave + ".xml");
    EXPECT_EQ(r["arquivo_XML_nao_Enviado"].toString(), "nfce-123.xml");
    EXPECT_EQ(r["destinatario_codigo"].toInt(), 0);  // rewritten row: 0 for no customer
    EXPECT_EQ(desc_status_transmissao(r), "Transmitida");
}

// tpEmis 9 is expected to set the contingency flag. With no dest the name is empty, and the sale's
// customer 42 is kept both on the new row and on the rewrite.
TEST_P(GravaNfce, TheSalesCustomerAndTheContingencyFlagAreStored) {
    Nota n = notaDeTeste(200);
    n.ide.tpEmis = 9;
    n.dest.reset();
    const int numero = gravacao->gravanfce(n, "<NFe/>", {9, 42});
    data::Row r = linha(numero);
    EXPECT_EQ(r["destinatario_codigo"].toInt(), 42);
    EXPECT_EQ(r["destinatario_nome"].toString(), "");
    EXPECT_TRUE(r["NFCE_Emitida_em_Contingencia"].toBool());
    EXPECT_EQ(desc_status_transmissao(r), "Contingência p/Transmitir");
    gravacao->gravanfce(n, "<NFe/>", {9, 42});
    EXPECT_EQ(linha(numero)["destinatario_codigo"].toInt(), 42);
}

TEST_P(GravaNfce, AFailureInTheMiddleWritesNothing) {
    const Nota nota = notaDeTeste();
    // The hook gets the statement batch before it runs. A statement on a missing table in the
    // middle makes the run fail after earlier statements have executed. Zero rows in all three
    // tables then shows the whole batch was rolled back.
    gravacao->antesDeGravar = [](data::StatementBatch& lote) {
        lote.insertAt(lote.size() / 2, {"INSERT INTO tabela_que_nao_existe (x) VALUES (1)", {}});
    };
    EXPECT_THROW(gravacao->gravanfce(nota, "<NFe/>", {4711, {}}), data::DatabaseError);
    for (const char* t : {"nfce", "nfce1", "nfce2"}) EXPECT_EQ(total(t), 0) << t;
    // A failed store leaves atual() at 0, so no current row is set for events.
    EXPECT_EQ(gravacao->atual(), 0);
    // The statement file stays for diagnosis, with the values as literals.
    const QByteArray script = le(gravacao->arquivoScript(123));
    EXPECT_TRUE(script.contains("tabela_que_nao_existe")) << script.constData();
    EXPECT_TRUE(script.contains("JOANA D''ARC SILVA")) << script.constData();
    // The statement file sits under temp/ and is named from the clock stamp and nNF padded to nine
    // digits: 123 becomes 000000123.
    EXPECT_TRUE(gravacao->arquivoScript(123).endsWith("/temp/NFCe_20250115103107250_000000123.txt"));

    // A stored note whose second store fails keeps its first store whole.
    gravacao->antesDeGravar = nullptr;
    const int numero = gravacao->gravanfce(nota, "<NFe/>", {4711, {}});
    EXPECT_FALSE(QFile::exists(gravacao->arquivoScript(123)));  // deleted after the commit
    gravacao->antesDeGravar = [](data::StatementBatch& lote) {
        // Position 3 makes the second store fail part-way. The first store's two items, two
        // payments and false transmitted flag are expected to survive untouched.
        lote.insertAt(3, {"INSERT INTO tabela_que_nao_existe (x) VALUES (1)", {}});
    };
    EXPECT_THROW(gravacao->gravanfce(autorizada(nota), "<nfeProc/>", {4711, {}}), data::DatabaseError);
    EXPECT_EQ(total("nfce"), 1);
    EXPECT_EQ(conta("nfce1", numero), 2);
    EXPECT_EQ(conta("nfce2", numero), 2);
    EXPECT_FALSE(linha(numero)["NFCe_Transmitida"].toBool());
}

TEST_P(GravaNfce, EventsAreBoundAsTheyComeAndNeedACurrentRow) {
    // With no note stored yet there is no current row, and registering an event is expected to
    // throw.
    EXPECT_THROW(gravacao->registraevento(100, "x", "y", "z"), data::DatabaseError);
    const int numero = gravacao->gravanfce(notaDeTeste(), "<NFe/>", {4711, {}});
    const QString motivo = "Rejeição: 'xNome' do destinatário inválido\"; DROP TABLE nfce; --";
    gravacao->registraevento(539, motivo, "TRANSMISSÃO NORMAL DA NFCE", "");
    // A 250-character reason is expected to be cut to 200, the column's width.
    gravacao->registraevento(100, QString(250, 'm'), "CONSULTA NFCe SEM PROTOCOLO", "135250000012345");
    // Ordering by cStat DESC puts the 539 event first.
    const data::Rows ev = db().select("SELECT * FROM nfce4 ORDER BY cStat DESC");
    ASSERT_EQ(ev.size(), 2u);
    EXPECT_EQ(ev[0]["numero"].toInt(), numero);
    EXPECT_EQ(ev[0]["data"].toDate(), kAgora.date());
    // hora is expected to drop the 250 ms of kAgora.
    EXPECT_EQ(ev[0]["hora"].toTime(), QTime(10, 31, 7));
    EXPECT_EQ(ev[0]["cMotivo"].toString(), motivo);
    EXPECT_EQ(ev[0]["obs"].toString(), QString("TRANSMISSÃO NORMAL DA NFCE"));
    EXPECT_EQ(ev[1]["cMotivo"].toString().size(), 200);  // cut to the column
    EXPECT_EQ(ev[1]["protocolo"].toString(), "135250000012345");
    EXPECT_EQ(total("nfce"), 1);
}

TEST_P(GravaNfce, StatusTextsReadTheStoredFlags) {
    // The flags as the database gives them back (NULL, false, true).
    struct Caso {
        // Each flag is a QVariant, so NULL (the default N) and false can be told apart, as they
        // are when read back from the database.
        QVariant inutilizado, cancelada, transmitida, contingencia;
        const char* texto;
    };
    const QVariant N;
    const std::vector<Caso> casos = {
        {N, N, N, N, "Não enviada"},
        {N, N, false, N, "Não enviada"},
        {N, N, true, N, "Transmitida"},
        {N, N, true, true, "Emitida em contingência"},
        {N, N, false, true, "Contingência p/Transmitir"},
        {N, N, N, true, "Não enviada"},
        {N, true, true, N, "Cancelada"},
        // A cancellation flag that holds false ends the reading: the
        // transmitted flag is never looked at.
        {N, false, true, N, "Não enviada"},
        {N, false, true, true, "Não enviada"},
        {true, N, N, N, "Número inutilizado"},
        {true, false, false, false, "Número inutilizado"},
        {true, true, N, N, "Cancelada"},
        {false, N, true, N, "Transmitida"},
    };
    int nf = 1;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.texto);
        // Rows are inserted directly, without gravanfce, so that exact flag combinations can be
        // tried. numero and nfce_numero both take nf so the rows stay apart.
        db().insert("nfce", {{"numero", nf},
                             {"nfce_numero", nf},
                             {"NFCE_Numero_Inutilizado", c.inutilizado},
                             {"nfce_cancelada", c.cancelada},
                             {"NFCe_Transmitida", c.transmitida},
                             {"NFCE_Emitida_em_Contingencia", c.contingencia}});
        EXPECT_EQ(desc_status_transmissao(linha(nf)), QString::fromUtf8(c.texto));
        ++nf;
    }
    // NULL and false are both expected to read as "Normal"; only true reads as "Estornar".
    EXPECT_EQ(Desc_nf_estornar(QVariant()), "Normal");
    EXPECT_EQ(Desc_nf_estornar(false), "Normal");
    EXPECT_EQ(Desc_nf_estornar(true), "Estornar");
}

TEST_P(GravaNfce, CopiesGoToTheWorkingFolderTheBackOfficeAndTheWebCopy) {
    const Nota nota = notaDeTeste();
    gravacao->gravanfce(nota, "<NFe>como construída</NFe>", {4711, {}});
    EXPECT_EQ(le(trabalho.filePath("xml/nfce-123.xml")), "<NFe>como construída</NFe>");
    // In remote mode the copy is sent as ENVIO, with the folder pastaDados + "/xml/nfce".
    EXPECT_EQ(servico.envios, QStringList{"/srv/loja/dados/xml/nfce|nfce-123.xml"});
    EXPECT_EQ(servico.recebidos["nfce-123.xml"], "<NFe>como construída</NFe>");
    EXPECT_EQ(servico.uploads(), 0);  // only authorised notes go to the web copy

    gravacao->gravanfce(autorizada(nota), "<nfeProc>autorizada</nfeProc>", {4711, {}});
    EXPECT_EQ(le(trabalho.filePath("xml/" + kChave + ".xml")), "<nfeProc>autorizada</nfeProc>");
    EXPECT_EQ(le(trabalho.filePath("xml/nfce-123.xml")), "<NFe>como construída</NFe>");  // kept
    EXPECT_EQ(servico.recebidos[kChave + ".xml"], "<nfeProc>autorizada</nfeProc>");
    ASSERT_EQ(servico.uploads(), 1);
    for (const auto& p : servico.http.pedidos()) {
        if (!p.alvo.startsWith("/upload.php")) continue;
        ASSERT_EQ(p.partes.count("arquivo"), 1u);
        const auto& parte = p.partes.find("arquivo")->second;
        EXPECT_EQ(parte.filename, ("nfce_" + kChave + ".xml").toStdString());
        EXPECT_EQ(parte.content, "<nfeProc>autorizada</nfeProc>");
    }
    EXPECT_FALSE(QFile::exists(trabalho.filePath("temp/nfce_" + kChave + ".xml")));  // deleted

    // A key in the answer that is not a key never names a file.
    Nota estranha = autorizada(nota);
    // A protocol key with path parts must not reach any file name. The expected name falls back to
    // the note's own key, and no ENVIO names "etc".
    estranha.prot.chNFe = "../../../etc/x";
    const int numero = gravacao->gravanfce(estranha, "<nfeProc>3</nfeProc>", {4711, {}});
    EXPECT_EQ(linha(numero)["arquivo_XML_Enviado"].toString(), kChave + ".xml");
    EXPECT_EQ(servico.recebidos[kChave + ".xml"], "<nfeProc>3</nfeProc>");
    EXPECT_EQ(servico.envios.filter("etc").size(), 0);
}

TEST_P(GravaNfce, CopiesTheFileServiceDidNotTakeAreQueuedAndSentLater) {
    // The file service is down from the start, so every back-office copy fails until ativo is set
    // again.
    servico.ativo = false;
    const Nota nota = notaDeTeste();
    const int numero = gravacao->gravanfce(nota, "<NFe>v1</NFe>", {4711, {}});
    // The store went on: the row names the file all the same.
    EXPECT_EQ(linha(numero)["arquivo_XML_nao_Enviado"].toString(), "nfce-123.xml");
    // One queued copy per failed send: 1 now, 2 after note 124.
    EXPECT_EQ(gravacao->copiasPendentes(), 1);
    gravacao->gravanfce(notaDeTeste(124), "<NFe>124</NFe>", {4712, {}});
    EXPECT_EQ(gravacao->copiasPendentes(), 2);
    EXPECT_EQ(gravacao->reenviaCopias(), 2);  // still down
    EXPECT_TRUE(servico.recebidos.isEmpty());

    // Back up: the next store sends its own copy and then the queue.
    servico.ativo = true;
    gravacao->gravanfce(notaDeTeste(125), "<NFe>125</NFe>", {4713, {}});
    EXPECT_EQ(gravacao->copiasPendentes(), 0);
    EXPECT_EQ(servico.recebidos["nfce-123.xml"], "<NFe>v1</NFe>");
    EXPECT_EQ(servico.recebidos["nfce-124.xml"], "<NFe>124</NFe>");
    EXPECT_EQ(servico.recebidos["nfce-125.xml"], "<NFe>125</NFe>");

    // A queued copy never overwrites a newer one of the same name.
    servico.ativo = false;
    gravacao->gravanfce(nota, "<NFe>velha</NFe>", {4711, {}});
    servico.ativo = true;
    gravacao->gravanfce(nota, "<NFe>nova</NFe>", {4711, {}});
    EXPECT_EQ(gravacao->copiasPendentes(), 0);
    EXPECT_EQ(servico.recebidos["nfce-123.xml"], "<NFe>nova</NFe>");
    EXPECT_EQ(servico.envios.count("/srv/loja/dados/xml/nfce|nfce-123.xml"), 2);

    // Or by asking: reenviaCopias.
    servico.ativo = false;
    gravacao->gravanfce(notaDeTeste(126), "<NFe>126</NFe>", {4714, {}});
    servico.ativo = true;
    EXPECT_EQ(gravacao->reenviaCopias(), 0);
    EXPECT_EQ(servico.recebidos["nfce-126.xml"], "<NFe>126</NFe>");
}

TEST_P(GravaNfce, WithALocalShopDatabaseTheBackOfficeFolderIsWrittenDirectly) {
    // Local mode: the copy is expected to be written into dados/xml/nfce directly, with no ENVIO
    // traffic and nothing queued.
    abre(true);
    gravacao->gravanfce(notaDeTeste(), "<NFe>local</NFe>", {4711, {}});
    EXPECT_EQ(le(dados.filePath("xml/nfce/nfce-123.xml")), "<NFe>local</NFe>");
    EXPECT_EQ(le(trabalho.filePath("xml/nfce-123.xml")), "<NFe>local</NFe>");
    EXPECT_TRUE(servico.envios.isEmpty());
    EXPECT_EQ(gravacao->copiasPendentes(), 0);
}

TEST_P(GravaNfce, ConfiguranfceReadsTheShopAndTerminalSettings) {
    // The state is stored in lower case as "rs", and cUF is still expected to come out as 43.
    db().update("sistema", {{"uf", "rs"}}, "1=1");
    db().insert("confignf", {{"operacao", 1},
                             {"NFCE_token", "TOKEN-SECRETO"},
                             {"NFCE_id_token", "000002"},
                             {"NFCE_Emitir_Contingencia", true},
                             {"NFCE_Serie", 3},
                             {"serie", "4A3F"}});
    // The terminal settings live in their own SQLite database with the "dblocal" schema, holding
    // the path table.
    testsupport::ScratchDatabase local(data::Backend::SQLite);
    data::applySchema(local.db(), data::SchemaCatalog::standard(), "dblocal");
    local.db().insert("path", {{"tipo_certificado", 1},
                               {"Pasta_arquivo_PFX", trabalho.filePath("nao-existe.pfx")},
                               {"Senha_Certificado_PFX", "s3nh4"},
                               {"NFCE_Modelo_de_DANFCE", 2},
                               {"WQ_Largura_Danfce", 0},
                               {"NFCE_Processar_Pendecias_Automaticamente", true}});
    // configuranfce is expected to write confnf.xml into the working folder and to read the
    // settings from both databases.
    const ConfiguracaoNfce c = configuranfce(db(), local.db(), trabalho.path());
    EXPECT_TRUE(QFile::exists(trabalho.filePath("confnf.xml")));
    EXPECT_EQ(c.confnf.TimeOut, 10000);
    EXPECT_EQ(c.tpAmb, 1);
    EXPECT_EQ(c.cUF, 43);
    EXPECT_EQ(c.csc.id, "000002");
    EXPECT_TRUE(c.confignf.NFCE_Emitir_Contingencia);
    EXPECT_EQ(c.confignf.NFCE_Serie, 3);
    EXPECT_EQ(c.path.NFCE_Modelo_de_DANFCE, 2);
    EXPECT_TRUE(c.path.NFCE_Processar_Pendecias_Automaticamente);
    // The certificate file does not exist, so ok() is expected to be false. The error text must
    // carry neither the certificate password nor the token.
    ASSERT_FALSE(c.ok());  // the certificate file is missing
    EXPECT_TRUE(c.erro().startsWith("Não foi possível carregar o certificado digital:"));
    EXPECT_FALSE(c.erro().contains("s3nh4"));
    EXPECT_FALSE(c.erro().contains("TOKEN-SECRETO"));
}

// Runs every GravaNfce test once on each database backend.
BALCORA_ON_BOTH_BACKENDS(GravaNfce);

}  // namespace
}  // namespace balcora::nfcetest
