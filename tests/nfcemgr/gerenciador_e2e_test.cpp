// The NFC-e manager against the simulated authority, both backends: the
// consult, the cancellation and the voiding of a range shown with the
// authority's own texts, the accountant's zip of a month, the refusals of
// deletion and archiving, and the name filter.
#include <gtest/gtest.h>
#include <zlib.h>

#include <QDir>
#include <QFile>

#include "../sefaz/sefazteste.h"
#include "fiscal/lenota.h"
#include "fiscal/notateste.h"
#include "nfce/lojanfce.h"
#include "nfcemgr/gerenciador.h"

using namespace balcora;
using namespace balcora::nfce;
using namespace balcora::nfcemgr;
using namespace balcora::nfcetest;
using sefaz::Servico;
using sefazfalsa::Cenario;

namespace {

// Assembles a little-endian 32-bit value from four bytes, the byte order of every zip header field
// read below.
quint32 le32(const QByteArray& b, qsizetype i) {
    return quint32(quint8(b[i])) | quint32(quint8(b[i + 1])) << 8 | quint32(quint8(b[i + 2])) << 16 |
           quint32(quint8(b[i + 3])) << 24;
}
// The 16-bit little-endian counterpart of le32, used for the zip's counts and name, extra and
// comment lengths.
quint16 le16(const QByteArray& b, qsizetype i) { return quint16(quint8(b[i]) | quint8(b[i + 1]) << 8); }

// The files of a zip, read through its central directory and inflated.
std::map<QString, QByteArray> deszipa(const QByteArray& zip) {
    std::map<QString, QByteArray> r;
    // The end-of-central-directory record is 22 bytes and is looked for only at the very end of
    // the data, so a zip with a trailing archive comment, or one shorter than 22 bytes, yields an
    // empty map.
    const qsizetype fim = zip.size() - 22;
    if (fim < 0 || le32(zip, fim) != 0x06054b50) return r;
    // Offset 16 of that record holds where the central directory starts, and offset 10 holds its
    // entry count, which bounds the loop.
    qsizetype c = le32(zip, fim + 16);
    for (int i = 0; i < le16(zip, fim + 10); ++i) {
        // Central entry fields: 24 is the uncompressed size, 20 the compressed size, 28 the name
        // length, 16 the CRC-32 and 42 the local header's offset.
        const quint32 tamanho = le32(zip, c + 24);
        const QString nome = QString::fromUtf8(zip.mid(c + 46, le16(zip, c + 28)));
        const qsizetype local = le32(zip, c + 42);
        // The data starts after the local header's fixed 30 bytes plus its own name and extra
        // lengths (offsets 26 and 28), which may differ from the central entry's.
        const QByteArray comprimido = zip.mid(local + 30 + le16(zip, local + 26) + le16(zip, local + 28),
                                              le32(zip, c + 20));
        QByteArray dados(qsizetype(tamanho), Qt::Uninitialized);
        z_stream z{};
        // Negative window bits select raw deflate without a zlib header, which is how zip stores
        // deflated entries.
        inflateInit2(&z, -MAX_WBITS);
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(comprimido.constData()));
        z.avail_in = uInt(comprimido.size());
        z.next_out = reinterpret_cast<Bytef*>(dados.data());
        z.avail_out = uInt(dados.size());
        // A single Z_FINISH call into a buffer sized from the declared length must end the stream,
        // so a stored (uncompressed) entry or a size mismatch fails here.
        const int ok = inflate(&z, Z_FINISH);
        inflateEnd(&z);
        // An entry that fails to inflate or whose CRC differs is left out rather than reported, so
        // callers notice it through the map's size or keys.
        if (ok == Z_STREAM_END &&
            crc32(0L, reinterpret_cast<const Bytef*>(dados.constData()), uInt(dados.size())) == le32(zip, c + 16))
            r[nome] = dados;
        // Moves past the fixed 46-byte central header plus the entry's variable name, extra and
        // comment fields to the next entry.
        c += 46 + le16(zip, c + 28) + le16(zip, c + 30) + le16(zip, c + 32);
    }
    return r;
}

class GerenciadorSimulador : public LojaNfce {
  protected:
    void SetUp() override {
        LojaNfce::SetUp();
        // Stops when the base fixture skipped or failed, so the simulator is never started in that
        // case and TearDown sees a null ambiente.
        if (IsSkipped() || HasFatalFailure()) return;
        if (sefazteste::esquemas().isEmpty()) GTEST_SKIP() << "no NF-e schemas";
        ambiente = std::make_unique<sefazteste::Ambiente>();
        ASSERT_TRUE(ambiente->sefaz->ativa());
        config.certificado = sefazteste::certificados().loja;
        transporte = std::make_unique<sefaz::TransporteSefaz>(ambiente->transporte());
        // Points the shop's fiscal channel at the simulator's transport and clears the probe, so
        // emissions reach the simulated authority at alvoSonda.
        LojaNfce::canal = transporte.get();
        sonda = nullptr;
        alvoSonda = QStringLiteral("127.0.0.1:%1").arg(ambiente->sefaz->porta());

        GerenciadorNfce::Ligacoes l;
        // Each session the manager asks for gets a fresh transmission, so every consult,
        // cancellation or voiding runs with its own.
        l.sessao = [this] {
            auto s = std::make_unique<SessaoNfce>();
            s->transmissao = novaTransmissao();
            return s;
        };
        // Printing only records the note number and reports success, which lets tests check
        // exactly which DANFCe the manager asked for.
        l.imprime = [this](const fiscal::Nota& n, const PathNfce&) {
            impressas << n.ide.nNF;
            return true;
        };
        l.leXml = [this](const QString& nome) { return arquivo(nome); };
        g = std::make_unique<GerenciadorNfce>(db(), prompt, relogio, trabalho.path(), std::move(l));
    }
    void TearDown() override {
        // ambiente is null when SetUp returned early, so the simulator's own error log is checked
        // only after it actually ran.
        if (ambiente) {
            EXPECT_TRUE(ambiente->sefaz->errosInternos().isEmpty())
                << qPrintable(ambiente->sefaz->errosInternos().join('\n'));
        }
        LojaNfce::TearDown();
    }
    sefazfalsa::SefazFalsa& sefaz() { return *ambiente->sefaz; }
    // The list of January 2025 (the shop's clock), situation Todas.
    void aplica(const QString& nome = {}) {
        FiltroNfce f = g->filtroInicial();
        f.nome = nome;
        g->aplica(f);
    }
    // When the number is missing the failure is recorded and a static empty note is returned, so
    // the caller keeps running and fails on its field checks instead of crashing.
    const NotaGerenciada& nota(qint64 nNF) {
        for (const NotaGerenciada& n : g->notas())
            if (n.nfce_numero == nNF) return n;
        ADD_FAILURE() << "note " << nNF << " not listed";
        static const NotaGerenciada nenhuma;
        return nenhuma;
    }
    QString ultimoMostrado() const { return prompt.mostrados().isEmpty() ? QString() : prompt.mostrados().last(); }

    std::unique_ptr<sefazteste::Ambiente> ambiente;
    std::unique_ptr<sefaz::TransporteSefaz> transporte;
    std::unique_ptr<GerenciadorNfce> g;
};

TEST_P(GerenciadorSimulador, ConsultAndCancelShowTheAuthoritysAnswer) {
    ASSERT_TRUE(emite());
    // emite printed the note already; clearing makes the later check count only the print that the
    // consult triggers.
    impressas.clear();
    aplica();
    const QString chave = nota(10).chave;
    EXPECT_EQ(nota(10).situacao, "Transmitida");

    // Expectations are queued before each call because the scripted prompt answers alerts in the
    // order they are shown.
    prompt.esperaAlerta("Cod.100");
    EXPECT_TRUE(g->consulta(nota(10).codigo()));
    EXPECT_TRUE(ultimoMostrado().contains(sefaz().autorizada(chave)->nProt)) << qPrintable(ultimoMostrado());
    EXPECT_EQ(impressas, (QList<qint64>{10}));  // the DANFCe of the authorised note
    EXPECT_TRUE(eventos(10).contains("100 CONSULTA " + sefaz().autorizada(chave)->nProt));

    // An answer that does not know an authorised note leaves it sent.
    sefaz().enfileira(Cenario::codigo(217, Servico::ConsultaProtocolo));
    prompt.esperaAlerta("Cod.217");
    EXPECT_TRUE(g->consulta(nota(10).codigo()));
    EXPECT_EQ(desc_status_transmissao(linhaNfce(10)), "Transmitida");

    // Refused by the authority: its status and reason beside the message.
    sefaz().enfileira(Cenario::codigo(501, Servico::RecepcaoEvento));
    // The second argument confirms the question, so the cancellation is actually sent and refused
    // with the queued status 501.
    prompt.esperaAlerta("O documento fiscal será cancelado ?!", true).esperaAlerta("Nota fiscal não foi cancelada !!");
    EXPECT_TRUE(g->cancela(nota(10).codigo()));
    EXPECT_TRUE(ultimoMostrado().contains(" / 501 ")) << qPrintable(ultimoMostrado());
    EXPECT_FALSE(sefaz().cancelada(chave).has_value());

    prompt.esperaAlerta("O documento fiscal será cancelado ?!", true).esperaAlerta("NF cancelada. ");
    EXPECT_TRUE(g->cancela(nota(10).codigo()));
    ASSERT_TRUE(sefaz().cancelada(chave).has_value());
    EXPECT_TRUE(ultimoMostrado().contains(sefaz().cancelada(chave)->nProt));
    EXPECT_TRUE(ultimoMostrado().contains(" / 135 ")) << qPrintable(ultimoMostrado());
    aplica();
    EXPECT_EQ(nota(10).situacao, "Cancelada");
    EXPECT_TRUE(eventos(10).contains("135 PEDIDO DE CANCELAMENTO " + sefaz().cancelada(chave)->nProt));
}

// Number 10 drawn by the sale and never stored (no communication, no
// contingency) is listed and voided with 9 as one range; the sale is
// untied. A range above the numbers drawn is refused without asking.
TEST_P(GerenciadorSimulador, ARangeIsVoidedWithTheNumberASaleLeftWithoutNote) {
    // With the authority stopped and contingency off, the sale draws number 10 but no note is
    // stored, which is the case the range voiding must cover.
    sefaz().para();
    prompt.esperaAlerta("Não foi possível transmitir a NFCe");
    EXPECT_FALSE(emite());
    prompt.verify();
    ASSERT_TRUE(sefaz().inicia());
    aplica();
    ASSERT_EQ(g->notas().size(), 1u);
    EXPECT_TRUE(nota(10).semNota);
    EXPECT_EQ(nota(10).situacao, kSemNota);
    EXPECT_EQ(nota(10).venda, kVenda);

    // 11 and 12 lie above the last number drawn, so the manager refuses on its own and no
    // confirmation is queued.
    prompt.esperaAlerta("Não foi possível inutilizar a numeração !!");
    EXPECT_FALSE(g->inutiliza(11, 12, "NUMERACAO PULADA POR FALHA NO SISTEMA"));
    EXPECT_TRUE(ultimoMostrado().contains("ainda não foi usado")) << qPrintable(ultimoMostrado());

    prompt.esperaAlerta("A numeração foi inutilizada !!");
    EXPECT_TRUE(g->inutiliza(9, 10, "NUMERACAO PULADA POR FALHA NO SISTEMA"));
    EXPECT_TRUE(ultimoMostrado().contains(" / 102 ")) << qPrintable(ultimoMostrado());
    ASSERT_EQ(sefaz().inutilizadas().size(), 1);
    EXPECT_EQ(sefaz().inutilizadas().first().nNFIni, 9);
    EXPECT_EQ(sefaz().inutilizadas().first().nNFFin, 10);
    for (qint64 n : {9, 10}) {
        EXPECT_EQ(desc_status_transmissao(linhaNfce(n)), "Número inutilizado");
        EXPECT_EQ(eventos(n), QStringList{"102 INUTILIZACAO " + sefaz().inutilizadas().first().nProt});
    }
    // Voiding the drawn number also clears the sale's link to it.
    EXPECT_TRUE(db().scalar("SELECT nfce_numero FROM cupom WHERE numero=?", {kVenda}).isNull());
    EXPECT_TRUE(arquivo("inut-9-10.xml").contains("<cStat>102</cStat>"));
    aplica();
    // Once voided, the number counts as handled and no longer appears as a sale without a note.
    EXPECT_FALSE(nota(10).semNota);
}

TEST_P(GerenciadorSimulador, TheAccountantsZipHoldsTheMonthsAuthorisedNotes) {
    ASSERT_TRUE(emite());
    const QString temp = QDir(trabalho.path()).filePath("xml_temp");
    // A stray file is written into the packing folder beforehand; the listing check below then
    // shows the packing removes it along with the individual XMLs.
    ASSERT_TRUE(relogio.gravaArquivo(temp + "/outro-periodo.xml", "<nfeProc/>"));
    aplica();
    const QString chave = nota(10).chave;

    const auto p = g->pacoteContabilidade();
    ASSERT_TRUE(p.has_value());
    EXPECT_EQ(QFileInfo(p->zip).fileName(),
              QString("XML_NFCe_%1_2025-01-01_2025-01-31.zip").arg(sefazteste::kCnpjLoja));
    // deszipa drops any entry that fails to inflate or to match its CRC, so the size check also
    // proves the single entry is intact.
    const auto arquivos = deszipa(relogio.le(p->zip).value_or(QByteArray()));
    ASSERT_EQ(arquivos.size(), 1u);
    const QByteArray proc = arquivos.begin()->second;
    EXPECT_EQ(arquivos.begin()->first, chave + ".xml");
    // The packed file is byte-for-byte the stored authorised XML, named by its access key.
    EXPECT_EQ(proc, arquivo(chave + ".xml"));
    EXPECT_TRUE(proc.contains("<nfeProc") && proc.contains(sefaz().autorizada(chave)->nProt.toUtf8()));
    // Only the zip is left in the folder.
    EXPECT_EQ(relogio.lista(temp), QStringList{QFileInfo(p->zip).fileName()});
    const QString formas = QString::fromUtf8(relogio.le(p->formas).value_or(QByteArray()));
    EXPECT_TRUE(formas.contains("Do período de 01/01/2025 a 31/01/2025"));
    EXPECT_TRUE(formas.contains("DINHEIRO ")) << qPrintable(formas);
}

TEST_P(GerenciadorSimulador, DeletingAndArchivingAreRefusedForSentAndContingencyNotes) {
    // A contingency note not yet sent: the consumer holds it.
    config.confignf.NFCE_Emitir_Contingencia = true;
    sefaz().para();
    // With contingency on, emission succeeds offline and the note waits to be sent.
    ASSERT_TRUE(emite());
    aplica();
    EXPECT_EQ(nota(10).situacao, "Contingência p/Transmitir");
    prompt.esperaAlerta("Não é possível excluir !").esperaAlerta("Não é possível arquivar !");
    EXPECT_FALSE(g->apaga(nota(10).codigo()));
    EXPECT_FALSE(g->arquiva(nota(10).codigo()));
    prompt.verify();

    // Sent: neither.
    ASSERT_TRUE(sefaz().inicia());
    relogio.defineAgora(kAgora.addSecs(3600));
    // Once the authority is back and the clock is an hour later, the pending handling sends the
    // contingency note, moving it to "Emitida em contingência".
    novaTransmissao()->tratapendenciasRecentes();
    aplica();
    ASSERT_EQ(nota(10).situacao, "Emitida em contingência");
    prompt.esperaAlerta("A NFCe foi transmitida ou inutilizada. Não é possível excluir !")
        .esperaAlerta("O documento foi emitido normalmente !!");
    EXPECT_FALSE(g->apaga(nota(10).codigo()));
    EXPECT_FALSE(g->arquiva(nota(10).codigo()));
    prompt.verify();
    // The refused archiving leaves the stored flag untouched.
    EXPECT_FALSE(linhaNfce(10)["NFCe_Arquivada"].toBool());

    // Refused by the authority (stored, not sent): archived, then deleted;
    // its number is still the sale's and is listed to be voided.
    config.confignf.NFCE_Emitir_Contingencia = false;
    prompt.esperaAlerta("será resetada", true);
    // Resetting the sale's NFC-e lets it draw number 11, so the earlier note 10 keeps its sent
    // state.
    ASSERT_TRUE(EmissaoVenda(db(), prompt, {}, {}, relogio).resetanfce(kVenda, true));
    sefaz().enfileira(Cenario::codigo(215, Servico::Autorizacao));
    prompt.esperaAlerta("Não foi possível transmitir a NFCe");
    EXPECT_FALSE(emite());
    aplica();
    ASSERT_EQ(nota(11).situacao, "Não enviada");
    prompt.esperaAlerta("será desativado para tratamento automático ?!", true);
    EXPECT_TRUE(g->arquiva(nota(11).codigo()));
    EXPECT_TRUE(linhaNfce(11)["NFCe_Arquivada"].toBool());
    prompt.esperaAlerta("A NFCe não transmitida será excluída ?!", true);
    EXPECT_TRUE(g->apaga(nota(11).codigo()));
    // Deleting removes the nfce row, and the second query shows no nfce4 row is left without its
    // nfce parent.
    EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM nfce WHERE nfce_numero=11").toInt(), 0);
    EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM nfce4 e WHERE NOT EXISTS "
                          "(SELECT 1 FROM nfce n WHERE n.numero=e.numero)").toInt(), 0);
    aplica();
    EXPECT_TRUE(nota(11).semNota);
}

// The name is a bound pattern: a quote is part of the name, and % or _ are
// plain characters.
TEST_P(GerenciadorSimulador, TheNameFilterTakesTheTypedTextLiterally) {
    for (const auto& [nNF, nome] : {std::pair<qint64, QString>{10, "JOANA D'ARC 100%"}, {11, "MARIA DA SILVA"}}) {
        fiscal::Nota n = fiscal::leNota(fiscalteste::notaMinima(1, nNF, kVenda).xml).nota;
        n.ide.dhEmi = kAgora;
        n.dest = fiscal::Dest{};
        n.dest->CPF = "12345678909";
        n.dest->xNome = nome;
        // Notes are stored directly with the given recipient names, without passing through the
        // authority.
        gravacao->gravanfce(n, "<NFe/>", {kVenda, 2});
    }
    const struct {
        const char* nome;
        std::vector<qint64> notas;
    } casos[] = {{"d'arc", {10}}, {"'", {10}},         {"D'X", {}},  {"100%", {10}},
                 {"_", {}},       {"' OR '1'='1", {}}, {"a", {10, 11}}};
    for (const auto& c : casos) {
        aplica(c.nome);
        std::vector<qint64> listadas;
        for (const NotaGerenciada& n : g->notas()) listadas.push_back(n.nfce_numero);
        EXPECT_EQ(listadas, c.notas) << c.nome;
    }
    aplica("d'arc");
    ASSERT_EQ(g->notas().size(), 1u);
    // The listed name keeps the stored spelling, not the typed lower case.
    EXPECT_EQ(g->notas().front().nome, "JOANA D'ARC 100%");
}

BALCORA_ON_BOTH_BACKENDS(GerenciadorSimulador);

}  // namespace
