// The painted DANFCe read back from its PDF: the QR code decoded from the
// rendered page equals the note's QR text, the marks and the key are on the
// form, the roll's width and length follow the settings, the A4 form runs
// over pages; the logo; the preview; and the choice of form.
#include "nfce/ui/danfce.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>

#include "../fiscal/notateste.h"
#include "danfcenotas.h"
#include "nfce/danfceconteudo.h"

using namespace balcora;
using namespace balcora::nfce;

namespace {

bool temFerramentas() {
    for (const char* p : {"pdftoppm", "pdftotext", "pdfinfo", "pdfimages", "zbarimg"})
        if (QStandardPaths::findExecutable(QString::fromLatin1(p)).isEmpty()) return false;
    return true;
}

#define PRECISA_FERRAMENTAS()                                                            \
    if (!temFerramentas())                                                               \
    GTEST_SKIP() << "needs poppler-utils (pdftoppm, pdftotext, pdfinfo, pdfimages) and " \
                    "zbar-tools (zbarimg): run scripts/setup"

OpcoesDanfce opcoes(int modelo) {
    OpcoesDanfce o;
    o.modelo = modelo;
    o.versao = QStringLiteral("0.1.0.0");
    return o;
}

QString saidaDe(const QString& programa, const QStringList& argumentos) {
    QString saida;
    const int rc = fiscalteste::roda(programa, argumentos, &saida);
    EXPECT_EQ(rc, 0) << qPrintable(programa) << ": " << qPrintable(saida);
    return saida;
}

// Every QR code zbarimg finds on the pages of the PDF, one text each.
QStringList qrCodesDoPdf(const QString& pdf) {
    const QString prefixo = pdf + QStringLiteral("-pagina");
    saidaDe(QStringLiteral("pdftoppm"), {"-r", "300", "-png", pdf, prefixo});
    QStringList paginas;
    const QFileInfo info(pdf);
    for (const QString& f : QDir(info.path()).entryList({info.fileName() + "-pagina*.png"}))
        paginas << info.path() + u'/' + f;
    EXPECT_FALSE(paginas.isEmpty());
    // Only the decoded texts: zbarimg talks about D-Bus on its error output.
    QProcess zbar;
    zbar.start(QStringLiteral("zbarimg"),
               QStringList{"--raw", "-q", "-Sdisable", "-Sqrcode.enable"} + paginas);
    EXPECT_TRUE(zbar.waitForFinished(60000));
    return QString::fromUtf8(zbar.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
}

QString textoDoPdf(const QString& pdf) {
    return saidaDe(QStringLiteral("pdftotext"), {"-layout", pdf, "-"}).simplified();
}

struct Pdfinfo {
    int paginas = 0;
    double largura = 0, altura = 0;  // points
};
Pdfinfo infoDoPdf(const QString& pdf) {
    const QString s = saidaDe(QStringLiteral("pdfinfo"), {pdf});
    Pdfinfo i;
    i.paginas = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(s).captured(1).toInt();
    const auto m =
        QRegularExpression(QStringLiteral("Page size:\\s+([\\d.]+) x ([\\d.]+) pts")).match(s);
    i.largura = m.captured(1).toDouble();
    i.altura = m.captured(2).toDouble();
    return i;
}

QString pdf(QTemporaryDir& pasta, const fiscal::Nota& n, const OpcoesDanfce& o,
            const QString& nome) {
    const QString arquivo = pasta.filePath(nome);
    const ResultadoDanfce r = salvaDanfcePdf(n, o.modelo, o, arquivo);
    EXPECT_TRUE(r.ok()) << qPrintable(r.erro);
    EXPECT_TRUE(QFile::exists(arquivo)) << qPrintable(arquivo);
    return arquivo;
}

}  // namespace

TEST(DanfceGrafico, QrCodeAndMarksReadBackFromThePdf) {
    PRECISA_FERRAMENTAS();
    QTemporaryDir pasta;
    struct Caso {
        const char* nome;
        int modelo, tpEmis, tpAmb;
    };
    const Caso casos[] = {
        {"80mm-online-homologacao", DanfceBobina80, 1, 2},
        {"80mm-contingencia-producao", DanfceBobina80, 9, 1},
        {"a4-online-producao", DanfceA4, 1, 1},
        {"a4-contingencia-homologacao", DanfceA4, 9, 2},
    };
    for (const Caso& c : casos) {
        const fiscal::Nota n = danfceteste::nota(c.tpEmis, c.tpAmb);
        const QString arquivo =
            pdf(pasta, n, opcoes(c.modelo), QString::fromLatin1(c.nome) + ".pdf");
        EXPECT_EQ(qrCodesDoPdf(arquivo), QStringList{n.qrCode}) << c.nome;

        const QString texto = textoDoPdf(arquivo);
        EXPECT_TRUE(texto.contains(QString::fromUtf16(kConsulteChave)))
            << c.nome << ": " << qPrintable(texto);
        // The address may be broken anywhere to fit the roll.
        EXPECT_TRUE(
            QString(texto).remove(u' ').contains(QString::fromLatin1(danfceteste::kUrlChave)))
            << c.nome;
        EXPECT_TRUE(texto.contains(chaveEmGrupos(n.chave))) << c.nome << ": " << qPrintable(texto);
        EXPECT_TRUE(
            texto.contains(QStringLiteral("NFC-e nº 000000123 Série 001 15/01/2025 10:30:00")))
            << c.nome;
        EXPECT_EQ(texto.contains(QString::fromUtf16(kHomologacao)), c.tpAmb == 2) << c.nome;
        EXPECT_EQ(texto.contains(QString::fromUtf16(kContingencia)), c.tpEmis == 9) << c.nome;
        EXPECT_EQ(texto.contains(QString::fromUtf16(kPendente)), c.tpEmis == 9) << c.nome;
        EXPECT_EQ(texto.contains(QStringLiteral("Protocolo de autorização: 135250000000001")),
                  c.tpEmis == 1)
            << c.nome;
        EXPECT_TRUE(texto.contains(QStringLiteral("QOV R.V. WQ - v.0.1.0.0"))) << c.nome;
        // Quantities with 3 decimals on both forms, as the sale has them.
        EXPECT_TRUE(texto.contains(QStringLiteral("1,000"))) << c.nome;
    }
}

TEST(DanfceGrafico, RollWidthAndLengthFollowTheSettings) {
    PRECISA_FERRAMENTAS();
    QTemporaryDir pasta;
    const fiscal::Nota um = danfceteste::nota();
    // WQ_Largura_Danfce in 1/96 inch; below 150 the roll is 280 wide (210 pt).
    struct Caso {
        int largura;
        double pontos;
    };
    for (const Caso c : {Caso{0, 210}, Caso{149, 210}, Caso{150, 112.5}, Caso{302, 226.5}}) {
        OpcoesDanfce o = opcoes(DanfceBobina80);
        o.largura = c.largura;
        const Pdfinfo i =
            infoDoPdf(pdf(pasta, um, o, QStringLiteral("largura%1.pdf").arg(c.largura)));
        EXPECT_EQ(i.paginas, 1);
        EXPECT_NEAR(i.largura, c.pontos, 0.6) << c.largura;
    }

    // One continuous page, longer with more items; the feed lines add
    // 0.423 cm each at the end.
    const Pdfinfo curto = infoDoPdf(pdf(pasta, um, opcoes(DanfceBobina80), "curto.pdf"));
    const Pdfinfo longo =
        infoDoPdf(pdf(pasta, danfceteste::nota(1, 2, 40), opcoes(DanfceBobina80), "longo.pdf"));
    EXPECT_EQ(longo.paginas, 1);
    EXPECT_GT(longo.altura, curto.altura + 39 * 20);
    OpcoesDanfce comAvanco = opcoes(DanfceBobina80);
    comAvanco.avanco = 10;
    const Pdfinfo avancado = infoDoPdf(pdf(pasta, um, comAvanco, "avanco.pdf"));
    EXPECT_NEAR(avancado.altura - curto.altura, 4.23 / 2.54 * 72, 1.0);
}

TEST(DanfceGrafico, A4RunsOverPagesWithTheQrCodeOnTheLast) {
    PRECISA_FERRAMENTAS();
    QTemporaryDir pasta;
    const fiscal::Nota n = danfceteste::nota(1, 2, 80);
    const QString arquivo = pdf(pasta, n, opcoes(DanfceA4), "a4.pdf");
    const Pdfinfo i = infoDoPdf(arquivo);
    EXPECT_GE(i.paginas, 2);
    EXPECT_NEAR(i.largura, 595.3, 1);
    EXPECT_NEAR(i.altura, 841.9, 1);
    EXPECT_EQ(qrCodesDoPdf(arquivo), QStringList{n.qrCode});
    EXPECT_TRUE(textoDoPdf(arquivo).contains(QStringLiteral("Qtde. total de itens 80")));
}

TEST(DanfceGrafico, LogoWhenItsFileExists) {
    PRECISA_FERRAMENTAS();
    QTemporaryDir pasta;
    QImage logo(120, 60, QImage::Format_RGB32);
    logo.fill(Qt::darkBlue);
    const QString arquivoLogo = pasta.filePath("logo.png");
    ASSERT_TRUE(logo.save(arquivoLogo));
    const auto imagens = [&](const QString& pdf) {
        return saidaDe(QStringLiteral("pdfimages"), {"-list", pdf})
                   .split(u'\n', Qt::SkipEmptyParts)
                   .size() -
               2;
    };
    struct Caso {
        const char* nome;
        int modelo;
        QString logo, logoA4;
        int imagens;
    };
    const Caso casos[] = {
        {"80mm with logo", DanfceBobina80, arquivoLogo, {}, 1},
        {"80mm, logo missing", DanfceBobina80, pasta.filePath("sem.png"), {}, 0},
        {"80mm ignores the A4 logo", DanfceBobina80, {}, arquivoLogo, 0},
        {"A4, the shop's A4 logo", DanfceA4, pasta.filePath("sem.png"), arquivoLogo, 1},
    };
    for (const Caso& c : casos) {
        OpcoesDanfce o = opcoes(c.modelo);
        o.logo = c.logo;
        o.logoA4 = c.logoA4;
        const QString arquivo =
            pdf(pasta, danfceteste::nota(), o, QString::fromLatin1(c.nome) + ".pdf");
        EXPECT_EQ(imagens(arquivo), c.imagens) << c.nome;
    }
}

TEST(DanfceGrafico, PreviewShowsTheForm) {
    OpcoesDanfce o = opcoes(DanfceBobina80);
    o.preview = true;
    int paginas = -1;
    bool visto = false;
    QTimer relogio;
    relogio.setInterval(20);
    QObject::connect(&relogio, &QTimer::timeout, [&] {
        auto* previa = qobject_cast<QPrintPreviewDialog*>(QApplication::activeModalWidget());
        if (!previa || previa->objectName() != QLatin1String("previaDanfce")) return;
        auto* widget = previa->findChild<QPrintPreviewWidget*>();
        if (!widget || widget->pageCount() == 0) return;
        visto = true;
        paginas = widget->pageCount();
        previa->reject();
    });
    relogio.start();
    danfceteste::SaidaGravada saida;
    const ResultadoDanfce r = imprimedanfce(danfceteste::nota(), o, saida);
    relogio.stop();
    EXPECT_TRUE(r.ok()) << qPrintable(r.erro);
    EXPECT_TRUE(visto);
    EXPECT_EQ(paginas, 1);
    EXPECT_TRUE(saida.envios.isEmpty());
}

TEST(DanfceGrafico, ChoiceOfForm) {
    QTemporaryDir pasta;
    struct Caso {
        const char* nome;
        int modelo;
        bool comPdf;
        QString impressora;
        bool pdf, textoEnviado;
        QString erro;
    };
    const Caso casos[] = {
        {"80 mm to PDF", DanfceBobina80, true, {}, true, false, {}},
        {"A4 to PDF", DanfceA4, true, {}, true, false, {}},
        {"ESC/POS", DanfceEscPos, true, {}, false, true, {}},
        {"unknown form prints nothing", 7, true, {}, false, false, {}},
        {"missing printer", DanfceA4, false, "NAO_EXISTE", false, false,
         QStringLiteral("Impressora não encontrada: NAO_EXISTE")},
    };
    for (const Caso& c : casos) {
        QDir(pasta.path()).removeRecursively();
        QDir().mkpath(pasta.path());
        OpcoesDanfce o = opcoes(c.modelo);
        o.pastaTrabalho = pasta.path();
        o.impressora = c.impressora;
        o.impressoraRecibo = QStringLiteral("BALCAO80");
        if (c.comPdf) o.arquivoPdf = pasta.filePath("danfce.pdf");
        danfceteste::SaidaGravada saida;
        const ResultadoDanfce r = imprimedanfce(danfceteste::nota(), o, saida);
        EXPECT_EQ(r.erro, c.erro) << c.nome;
        EXPECT_EQ(QFile::exists(pasta.filePath("danfce.pdf")), c.pdf) << c.nome;
        EXPECT_EQ(QFile::exists(pasta.filePath("qov.txt")), c.textoEnviado) << c.nome;
        EXPECT_EQ(saida.envios.size(), c.textoEnviado ? 1 : 0) << c.nome;
    }
}
