// The ESC/POS DANFCe: the form's text in the printer's columns, the model's
// codes around it, the printer's QR code command with the note's exact QR
// text, and the job left in "qov.txt" before it is sent.
#include "nfce/danfcetexto.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <QTimeZone>

#include "../printing/trace.h"
#include "danfcenotas.h"
#include "fiscal/lenota.h"
#include "fiscal/xmlnota.h"
#include "printing/comandos.h"
#include "printing/impressao.h"

using namespace balcora;
using namespace balcora::nfce;

namespace {

// A 48-column printer: reset, bold, condensed (64 columns) and cut.
printing::ModeloImpressora modelo48() {
    printing::ModeloImpressora m;
    m.numero = 1;
    m.largura = 48;
    m.larguraComprimido = 64;
    m.inicializar = printing::comando("#27#64");
    m.negritoLiga = printing::comando("#27#69#1");
    m.negritoDesliga = printing::comando("#27#69#0");
    m.comprimidoLiga = printing::comando("#15");
    m.comprimidoDesliga = printing::comando("#18");
    m.guilhotina = printing::comando("#29#86#1");
    return m;
}

OpcoesDanfce opcoes(int linguagem = EscPosEpson) {
    OpcoesDanfce o;
    o.modelo = DanfceEscPos;
    o.linguagem = linguagem;
    o.modeloRecibo = modelo48();
    o.avanco = 3;
    o.versao = QStringLiteral("0.1.0.0");
    o.impressoraRecibo = QStringLiteral("BALCAO80");
    return o;
}

// The printed words of a job: codes dropped, Windows-1252 read back, lines
// joined by one blank (so a wrapped sentence reads whole).
QString palavras(const QByteArray& job) {
    QString s;
    for (const QByteArray& linha : job.split('\n')) {
        if (linha.contains("\x1d(k")) continue;  // the QR code command
        for (qsizetype i = 0; i < linha.size(); ++i) {
            const auto b = quint8(linha[i]);
            if (b == 0x1b)
                i += 2;  // ESC E n
            else if (b == 0x96)
                s += QChar(0x2013);  // the en dash of Windows-1252
            else if (b >= 0x20)
                s += QChar(b);  // Latin-1 letters are where Windows-1252 has them
        }
        s += u' ';
    }
    return s.simplified();
}

QByteArray qrEsperado(const QByteArray& texto) {
    const int n = int(texto.size()) + 3;
    return QByteArray(
               "\x1b\x61\x01"
               "\x1d(k\x04\x00"
               "1A2\x00"
               "\x1d(k\x03\x00"
               "1C\x04"
               "\x1d(k\x03\x00"
               "1E0",
               28) +
           QByteArray("\x1d(k") + char(n & 0xff) + char(n >> 8) + "1P0" + texto +
           QByteArray(
               "\x1d(k\x03\x00"
               "1Q0"
               "\x1b\x61\x00",
               11);
}

}  // namespace

TEST(DanfceTexto, PlainTextFormInThePrintersColumns) {
    const fiscal::Nota n = danfceteste::nota(1, 2);
    const QStringList linhas = linhasDanfceTexto(conteudoDanfce(n, {}, textoSistema("0.1.0.0")),
                                                 modelo48(), EscPosTextoPuro);
    const QString traco(48, u'-');
    const QStringList esperado = {
        "                LOJA TESTE LTDA",
        "   CNPJ: 11.222.333/0001-81 IE: 111111111111",
        "  RUA DAS FLORES, 100, CENTRO, SAO PAULO - SP",
        traco,
        "Documento Auxiliar da Nota Fiscal de Consumidor",
        "                   Eletrônica",
        traco,
        "Código Descrição",
        "Qtde UN x Vl Unit                       Vl Total",
        "1 NOTA FISCAL EMITIDA EM AMBIENTE DE HOMOLOGACAO",
        "- SEM VALOR FISCAL",
        "1,000 UN x 150,00                         150,00",
        traco,
        "Qtde. total de itens                           1",
        "Valor total R$                            150,00",
        "Valor a Pagar R$                          150,00",
        "FORMA PAGAMENTO                    VALOR PAGO R$",
        "Dinheiro                                  150,00",
        traco,
        " EMITIDA EM AMBIENTE DE HOMOLOGAÇÃO – SEM VALOR",
        "                     FISCAL",
        "        Consulte pela Chave de Acesso em",
        "https://www.homologacao.nfce.fazenda.sp.gov.br/c",
        "                    onsulta",
        "  3525 0111 2223 3300 0181 6500 1000 0001 2310",
        "                   0004 7119",
        traco,
        "          CONSUMIDOR NÃO IDENTIFICADO",
        traco,
        "NFC-e nº 000000123 Série 001 15/01/2025 10:30:00",
        "   Protocolo de autorização: 135250000000001",
        "    Data de autorização: 15/01/2025 10:30:05",
        "         Consulta via leitor de QR Code",
        traco,
        "VENDA 4711 & CIA",
        traco,
        "            QOV R.V. WQ - v.0.1.0.0",
    };
    EXPECT_EQ(linhas, esperado);
}

TEST(DanfceTexto, JobWithTheModelsCodesAndTheQrCommand) {
    const fiscal::Nota n = danfceteste::nota(1, 2);
    const QByteArray job = danfceEscPos(n, opcoes());
    const QStringList t = testprinting::trace(job);
    ASSERT_GE(t.size(), 5);
    EXPECT_EQ(t.first(), "ESC @");
    // Three feed lines, then the cut.
    EXPECT_EQ(t.mid(t.size() - 4),
              (QStringList{"TEXT \" \"", "TEXT \" \"", "TEXT \" \"", "CUT 1"}));
    // The trade name equals the company name, so the name is printed once, bold.
    EXPECT_EQ(t[1], "ESC E 1 TEXT \"                LOJA TESTE LTDA\" ESC E 0");
    // Small rows and the items in condensed print, in its 64 columns.
    EXPECT_TRUE(
        job.contains("\x0f"
                     "1,000 UN x 150,00" +
                     QByteArray(41, ' ') + "150,00\x12"))
        << job.constData();

    // The QR code: the standard command with the note's text byte for byte,
    // on a line of its own.
    const QByteArray qr = qrEsperado(n.qrCode.toLatin1());
    EXPECT_EQ(job.count(qr), 1);
    EXPECT_TRUE(job.contains("\r\n" + qr + "\r\n"));
    EXPECT_EQ(comandoQrCode(n.qrCode.toLatin1()), qr);

    const QString texto = palavras(job);
    EXPECT_TRUE(texto.contains(QString::fromUtf16(kConsulteChave) + u' ' +
                               QString(danfceteste::kUrlChave) + u' ' + chaveEmGrupos(n.chave)))
        << qPrintable(texto);
    EXPECT_TRUE(texto.contains(QString::fromUtf16(kHomologacao)));
    EXPECT_FALSE(texto.contains(QString::fromUtf16(kContingencia)));
}

// A weighed item keeps the quantity of the sale (three decimals) and the
// line's total of quantity × price, as built and as read back from its XML.
TEST(DanfceTexto, AWeighedItemPrintsItsThreeDecimals) {
    fiscal::Nota n = danfceteste::nota();
    fiscal::Prod& p = n.det[0].prod;
    p.uCom = p.uTrib = QStringLiteral("KG");
    p.qCom = p.qTrib = 2.248;
    p.vUnCom = p.vUnTrib = 5.49;
    p.vProd = 12.3415;  // 2,248 × 5,49 = 12,34152, kept with four decimals by the build
    const fiscal::ResultadoXml xml = fiscal::escreveNota(n);
    ASSERT_TRUE(xml.erro.isEmpty()) << qPrintable(xml.erro);
    const fiscal::LeituraNota lida = fiscal::leNota(xml.xml);
    ASSERT_TRUE(lida.erro.isEmpty()) << qPrintable(lida.erro);
    EXPECT_EQ(lida.nota.det[0].prod.qCom, 2.248);

    const QByteArray linha = "\x0f"
                             "2,248 KG x 5,49" +
                             QByteArray(44, ' ') + "12,34\x12\r\n";
    for (const fiscal::Nota& nota : {n, lida.nota}) {
        const QByteArray job = danfceEscPos(nota, opcoes());
        EXPECT_TRUE(job.contains(linha)) << job.constData();
        EXPECT_FALSE(job.contains("2,25 KG"));
    }
}

TEST(DanfceTexto, QrCommandLengthBytes) {
    // The length of the stored data takes two bytes, low first.
    const QByteArray longo(300, 'A');
    const QByteArray cmd = comandoQrCode(longo, 6);
    EXPECT_TRUE(cmd.contains(QByteArray("\x1d(k\x2f\x01"
                                        "1P0",
                                        8) +
                             longo));  // 303 = 0x012F
    EXPECT_TRUE(
        cmd.contains(QByteArray("\x1d(k\x03\x00"
                                "1C\x06",
                                8)));
}

TEST(DanfceTexto, MarksOfEnvironmentAndContingency) {
    struct Caso {
        const char* nome;
        int tpEmis, tpAmb;
        bool homologacao, contingencia;
    };
    const Caso casos[] = {
        {"production, online", 1, 1, false, false},
        {"homologation, online", 1, 2, true, false},
        {"production, offline contingency", 9, 1, false, true},
        {"homologation, offline contingency", 9, 2, true, true},
    };
    for (const Caso& c : casos) {
        const fiscal::Nota n = danfceteste::nota(c.tpEmis, c.tpAmb);
        const QString texto = palavras(danfceEscPos(n, opcoes()));
        EXPECT_EQ(texto.contains(QString::fromUtf16(kHomologacao)), c.homologacao) << c.nome;
        EXPECT_EQ(texto.contains(QString::fromUtf16(kContingencia) + u' ' +
                                 QString::fromUtf16(kPendente)),
                  c.contingencia)
            << c.nome << ": " << qPrintable(texto);
        // Contingency notes have no protocol yet.
        EXPECT_EQ(texto.contains(u"Protocolo de autorização"), c.tpEmis == 1) << c.nome;
        EXPECT_TRUE(texto.contains(chaveEmGrupos(n.chave))) << c.nome;
    }
}

TEST(DanfceTexto, PlainTextLanguageSendsNoCodes) {
    const QByteArray job = danfceEscPos(danfceteste::nota(), opcoes(EscPosTextoPuro));
    QByteArray semFimDeLinha = job;
    semFimDeLinha.replace("\r\n", "");
    for (const char c : semFimDeLinha)
        EXPECT_GE(quint8(c), 0x20) << "control byte " << int(quint8(c));
    EXPECT_TRUE(palavras(job).contains(chaveEmGrupos(danfceteste::nota().chave)));
}

TEST(DanfceTexto, ConsumerPaymentsAndTotals) {
    fiscal::Nota n = danfceteste::nota();
    fiscal::Dest d;
    d.CPF = QStringLiteral("12345678909");
    d.xNome = QStringLiteral("MARIA DA SILVA");
    n.dest = d;
    n.total.vDesc = 5;
    n.total.vOutro = 1.5;
    n.total.vTotTrib = 31.2;
    fiscal::DetPag pix;
    pix.tPag = QStringLiteral("99");
    pix.xPag = QStringLiteral("PIX MANUAL");
    pix.vPag = 20;
    n.pag.detPag << pix;
    n.pag.vTroco = 23.5;
    const QString t = palavras(danfceEscPos(n, opcoes()));
    EXPECT_TRUE(t.contains(u"CONSUMIDOR - CPF: 123.456.789-09 MARIA DA SILVA")) << qPrintable(t);
    EXPECT_FALSE(t.contains(u"NÃO IDENTIFICADO"));
    EXPECT_TRUE(t.contains(u"Desconto R$ 5,00"));
    EXPECT_TRUE(t.contains(u"Acréscimo R$ 1,50"));
    EXPECT_TRUE(t.contains(u"PIX MANUAL 20,00"));
    EXPECT_TRUE(t.contains(u"Troco R$ 23,50"));
    EXPECT_TRUE(t.contains(u"Tributos Totais Incidentes (Lei Federal 12.741/2012): R$ 31,20"));
}

TEST(DanfceTexto, JobIsLeftInQovTxtAndSentWhole) {
    QTemporaryDir pasta;
    OpcoesDanfce o = opcoes();
    o.pastaTrabalho = pasta.path();
    const fiscal::Nota n = danfceteste::nota(9, 2);
    danfceteste::SaidaGravada saida;
    const ResultadoDanfce r = imprimeDanfceEscPos(n, o, saida);
    EXPECT_TRUE(r.ok()) << qPrintable(r.erro);
    QFile qov(pasta.filePath("qov.txt"));
    ASSERT_TRUE(qov.open(QIODevice::ReadOnly));
    const QByteArray arquivo = qov.readAll();
    EXPECT_EQ(arquivo, danfceEscPos(n, o));
    ASSERT_EQ(saida.envios.size(), 1);
    EXPECT_EQ(saida.envios[0].impressora, "BALCAO80");
    EXPECT_EQ(saida.envios[0].trabalho, printing::kTrabalhoDocumento);
    EXPECT_EQ(saida.envios[0].bytes, arquivo);
}

TEST(DanfceTexto, PrinterFailuresReachTheCallerAndTheFileStays) {
    QTemporaryDir pasta;
    OpcoesDanfce o = opcoes();
    o.pastaTrabalho = pasta.path();
    struct Caso {
        printing::ResultadoEnvio::Estado estado;
        const char* esperado;
    };
    for (const Caso& c :
         {Caso{printing::ResultadoEnvio::NaoEncontrada, "Impressora não encontrada: BALCAO80"},
          Caso{printing::ResultadoEnvio::Falhou, "Falha na impressão: sem papel"}}) {
        danfceteste::SaidaGravada saida;
        saida.resposta = {c.estado, QStringLiteral("sem papel")};
        const ResultadoDanfce r = imprimeDanfceEscPos(danfceteste::nota(), o, saida);
        EXPECT_EQ(r.erro, QString::fromUtf8(c.esperado));
        EXPECT_TRUE(QFile::exists(pasta.filePath("qov.txt")));
    }

    // A working folder that cannot take the file: nothing is sent.
    o.pastaTrabalho = pasta.filePath("nao/existe");
    danfceteste::SaidaGravada saida;
    const ResultadoDanfce r = imprimeDanfceEscPos(danfceteste::nota(), o, saida);
    EXPECT_TRUE(r.erro.contains("qov.txt")) << qPrintable(r.erro);
    EXPECT_TRUE(saida.envios.isEmpty());
}

TEST(DanfceTexto, LineBreaking) {
    struct Caso {
        QString texto;
        int largura;
        QStringList linhas;
    };
    const Caso casos[] = {
        {"", 10, {""}},
        {"ABC DEF", 7, {"ABC DEF"}},
        {"ABC DEF", 6, {"ABC", "DEF"}},
        {"  ABC   DEF  ", 20, {"ABC DEF"}},
        {"AB 1234567890XY", 5, {"AB", "12345", "67890", "XY"}},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(quebraLinhas(c.texto, c.largura), c.linhas) << qPrintable(c.texto);
}

// The authority answers in Brasília time; a terminal whose clock runs on
// another offset prints the authorisation on its own clock, like the
// emission, so the two never look hours apart.
TEST(DanfceTexto, AuthorisationTimeOnTheEmissionsClock) {
    fiscal::Nota n = danfceteste::nota(1, 2);
    n.ide.dhEmi = QDateTime(QDate(2025, 1, 15), QTime(13, 30, 0), QTimeZone::utc());
    const QStringList linhas = linhasDanfceTexto(conteudoDanfce(n, {}, textoSistema("0.1.0.0")),
                                                 modelo48(), EscPosTextoPuro);
    EXPECT_TRUE(linhas.contains("NFC-e nº 000000123 Série 001 15/01/2025 13:30:00")) << qPrintable(linhas.join('\n'));
    EXPECT_TRUE(linhas.contains("    Data de autorização: 15/01/2025 13:30:05")) << qPrintable(linhas.join('\n'));
}
