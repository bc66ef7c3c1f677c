// The embedded file service on loopback: one file, once, to one address.
#include "link/servicoembutido.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>

#include "link/protocolo.h"
#include "link/transporte.h"

using namespace balcora::link;

namespace {

// `copia` holds "FOTO" and `outro` holds "OUTRO", so a reply's body shows which file was served.
// The 2 s transport limit makes a request that gets no answer fail quickly.
class Embutido : public ::testing::Test {
  protected:
    QTemporaryDir dir;
    QString copia, outro;
    TransporteCurl http{2000};

    void SetUp() override {
        copia = dir.filePath("a1b2c3");
        outro = dir.filePath("outro");
        for (const QString& f : {copia, outro}) {
            QFile a(f);
            ASSERT_TRUE(a.open(QIODevice::WriteOnly));
            a.write(f == copia ? "FOTO" : "OUTRO");
        }
    }
    // The request text goes form-encoded in the query of a GET.
    QString url(const ServicoArquivosEmbutido& s, const QString& texto) const {
        return QString("http://127.0.0.1:%1/?").arg(s.porta()) +
               QString::fromLatin1(codificaformulario(texto));
    }
    // An empty 200 answer: what everything but the announced DOWNLOAD gets.
    void vazio(const RespostaHttp& r, const char* caso) {
        EXPECT_TRUE(r.chegou) << caso << r.erro.toStdString();
        EXPECT_EQ(r.status, 200) << caso;
        EXPECT_EQ(r.corpo, "") << caso;
    }
};

TEST_F(Embutido, OnlyTheAnnouncedDownloadFromTheFileServiceIsServedAndOnlyOnce) {
    // Port 0 lets the system pick a port; the second argument of `inicia` is the only address
    // served.
    ServicoArquivosEmbutido s(0, "127.0.0.1");
    ASSERT_TRUE(s.inicia(copia, "127.0.0.1"));
    EXPECT_TRUE(s.ativo());
    struct Caso {
        const char* nome;
        QString consulta;
    } recusados[] = {
        {"another tpreq",
         "<qov><req><tpreq>UPLOAD</tpreq><arquivo>" + copia + "</arquivo></req></qov>"},
        {"another file", textodownload(dir.path(), outro)},
        {"a relative path", textodownload("", "a1b2c3")},
        {"no markers", "tpreq=DOWNLOAD&arquivo=" + copia},
        {"a marker missing", "<qov><tpreq>DOWNLOAD</tpreq><arquivo>" + copia + "</arquivo></qov>"},
    };
    for (const Caso& c : recusados) vazio(http.busca(url(s, c.consulta)), c.nome);
    EXPECT_FALSE(s.entregue());  // none of them used up the slot

    // The one matching request gets the file's content and uses up the slot.
    const RespostaHttp r = http.busca(url(s, textodownload(dir.path(), copia)));
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.corpo, "FOTO");
    EXPECT_TRUE(s.entregue());
    vazio(http.busca(url(s, textodownload(dir.path(), copia))), "the same request again");
    s.para();
    EXPECT_FALSE(s.ativo());
    // Stopping does not reset the delivered flag.
    EXPECT_TRUE(s.entregue());
    EXPECT_FALSE(
        http.busca(url(s, textodownload(dir.path(), copia))).chegou);  // nobody listens now
}

TEST_F(Embutido, WindowsSeparatorsAndFormPostsNameTheSameFile) {
    {
        ServicoArquivosEmbutido s(0, "127.0.0.1");
        ASSERT_TRUE(s.inicia(copia, "127.0.0.1"));
        QString invertido = copia;
        // The same file named with backslashes.
        invertido.replace('/', '\\');
        EXPECT_EQ(http.busca(url(s, textodownload("", invertido))).corpo, "FOTO");
    }
    ServicoArquivosEmbutido s(0, "127.0.0.1");
    ASSERT_TRUE(s.inicia(copia, "127.0.0.1"));
    // The same request as a form POST instead of a query.
    const RespostaHttp r = http.postaformulario(QString("http://127.0.0.1:%1/").arg(s.porta()),
                                                codificaformulario(textodownload("", copia)));
    EXPECT_EQ(r.corpo, "FOTO");
}

TEST_F(Embutido, AnotherAddressGetsNothing) {
    ServicoArquivosEmbutido s(0, "127.0.0.1");
    ASSERT_TRUE(s.inicia(copia, "127.0.0.2"));  // the file service is elsewhere
    vazio(http.busca(url(s, textodownload(dir.path(), copia))), "from 127.0.0.1");
    EXPECT_FALSE(s.entregue());
}

TEST_F(Embutido, ABusyPortIsReportedAndOneServiceStartsOnce) {
    ServicoArquivosEmbutido primeiro(0, "127.0.0.1");
    ASSERT_TRUE(primeiro.inicia(copia, "127.0.0.1"));
    // A service already started does not start again.
    EXPECT_FALSE(primeiro.inicia(copia, "127.0.0.1"));
    // Asks for the port the first service holds.
    ServicoArquivosEmbutido segundo(primeiro.porta(), "127.0.0.1");
    EXPECT_FALSE(segundo.inicia(copia, "127.0.0.1"));
    EXPECT_FALSE(segundo.ativo());
}

TEST_F(Embutido, StoppingDoesNotHangOnAConnectionThatNeverFinishes) {
    ServicoArquivosEmbutido s(0, "127.0.0.1");
    ASSERT_TRUE(s.inicia(copia, "127.0.0.1"));
    QTcpSocket lento;
    lento.connectToHost("127.0.0.1", quint16(s.porta()));
    ASSERT_TRUE(lento.waitForConnected(2000));
    lento.write("GET /?");  // and never the rest
    ASSERT_TRUE(lento.waitForBytesWritten(2000));
    QThread::msleep(200);  // let the service take the connection in
    // Stopping returns even though a request is only half received.
    s.para();
    EXPECT_FALSE(s.ativo());
    EXPECT_FALSE(s.entregue());
}

}  // namespace
