/*
 * Checks the link protocol's text helpers without any network. valorxml reads an element's value
 * from a reply, and pastavalida and arquivovalido decide which folder and file names a request may
 * carry. codificaformulario and decodificaformulario turn request text into a form body and back,
 * escapaxml and desescapaxml handle element values, and textocep builds a postal-code request.
 * Most tests run a table of cases and print the failing input beside the expectation.
 */
#include "link/protocolo.h"

#include <gtest/gtest.h>

using namespace balcora::link;

namespace {

// Each row holds a reply, an element name and the expected value. The value runs from the first
// opening tag to the first closing tag after it. An empty expectation covers a missing element, an
// unclosed one and an empty one alike.
TEST(ReplyReading, FirstOpeningTagToFirstClosingTag) {
    struct Caso {
        const char* resposta;
        const char* elemento;
        const char* valor;
    } casos[] = {
        {"<qov><resp><status>OK</status></resp></qov>", "status", "OK"},
        {"<status>OK</status><status>FALHA</status>", "status", "OK"},
        {"<texto>a</texto>b</texto>", "texto", "a"},  // cut at the first closing tag
        {"<qov><resp><status>OK</status></resp></qov>", "texto", ""},  // missing
        {"<texto>sem fim", "texto", ""},
        {"</texto>x<texto>y", "texto", ""},  // closing tag before the opening one
        {"<texto></texto>", "texto", ""},
        {"<UF>RS</UF><uf>sc</uf>", "uf", "sc"},  // names are case-sensitive
        {"<IE>12.345</IE>", "IE", "12.345"},
    };
    // The reply and element name are printed on failure, so a failing row can be found in the
    // table.
    for (const Caso& c : casos)
        EXPECT_EQ(valorxml(QString::fromUtf8(c.resposta), QString::fromUtf8(c.elemento)),
                  QString::fromUtf8(c.valor))
            << c.resposta << " / " << c.elemento;
}

// The two flags say whether the name is accepted as a folder and as a file. A file name is
// stricter: any separator, any ".." and a lone "." are refused. A folder refuses ".." only as a
// whole segment. Tag characters, control characters and empty names fail both.
TEST(RequestNames, TagsControlCharactersAndParentFoldersAreRefused) {
    struct Caso {
        QString nome;
        bool pasta;
        bool arquivo;
    } casos[] = {
        {"/srv/balcora/dados/documentos", true, false},
        {"c:\\qov\\rv19-k\\dados\\xml\\nfce", true, false},
        {"obsprod_12.txt", true, true},
        {"nfce-1.2.xml", true, true},
        {"", false, false},
        {"/srv/dados/../etc", false, false},
        {"c:\\dados\\..\\windows", false, false},
        {"..", false, false},
        {"a..b.txt", true, false},  // a file name never holds ".."
        {"/srv/dados/a..b", true, false},
        {".", true, false},
        {"sub/foto.jpg", true, false},
        {"sub\\foto.jpg", true, false},
        {"a<b", false, false},
        {"a>b", false, false},
        {"A & B", false, false},
        {"linha\nnova", false, false},
        {QString("nul") + QChar(0) + "x", false, false},
        {"ação.txt", true, true},
    };
    for (const Caso& c : casos) {
        EXPECT_EQ(pastavalida(c.nome), c.pasta) << c.nome.toStdString();
        EXPECT_EQ(arquivovalido(c.nome), c.arquivo) << c.nome.toStdString();
    }
}

TEST(FormBody, EncodesEveryByteButUnreservedOnesAndDecodesBack) {
    const QString texto = "<qov><req><texto>Ação + 100% & =</texto>\r\n</req></qov>";
    // Only unreserved bytes pass unchanged. Every other UTF-8 byte becomes %XX in upper-case hex,
    // so "ç" gives %C3%A7, a space gives %20 rather than "+", and CR LF gives %0D%0A.
    const QByteArray corpo = codificaformulario(texto);
    EXPECT_EQ(
        corpo,
        "%3Cqov%3E%3Creq%3E%3Ctexto%3EA%C3%A7%C3%A3o%20%2B%20100%25%20%26%20%3D%3C%2Ftexto%3E%0D%0A"
        "%3C%2Freq%3E%3C%2Fqov%3E");
    EXPECT_EQ(decodificaformulario(corpo), texto);
    EXPECT_EQ(decodificaformulario("a+b%20c"), "a b c");  // "+" is a blank in a form body
}

// The uf element is left out entirely when the state is empty. The key always comes first, inside
// chave.
TEST(RequestTexts, CepCarriesUfOnlyWhenGiven) {
    EXPECT_EQ(
        textocep("K", "90000000", "RS"),
        "<qov><req><chave>K</chave><tpreq>CEP</tpreq><cep>90000000</cep><uf>RS</uf></req></qov>");
    EXPECT_EQ(textocep("K", "90000000", ""),
              "<qov><req><chave>K</chave><tpreq>CEP</tpreq><cep>90000000</cep></req></qov>");
}

}  // namespace

namespace balcora::link {
namespace {

// Escaping uses named entities for &, <, > and ". An "&" already present is escaped too, so the
// typed text "&lt;" comes back unchanged and never turns into "<". Non-ASCII text passes through
// untouched.
TEST(XmlValues, EscapedAndReadBack) {
    const struct {
        QString valor, escapado;
    } casos[] = {
        {"M&M", "M&amp;M"},
        {"<LOJA> \"A\"", "&lt;LOJA&gt; &quot;A&quot;"},
        {"&lt;", "&amp;lt;"},  // an entity typed as text stays text
        {"Ação", "Ação"},
    };
    for (const auto& c : casos) {
        EXPECT_EQ(escapaxml(c.valor), c.escapado);
        EXPECT_EQ(desescapaxml(c.escapado), c.valor);
    }
    // Unescaping also knows &apos;, which is checked in this direction only.
    EXPECT_EQ(desescapaxml("D&apos;ÁVILA"), "D'ÁVILA");
}

}  // namespace
}  // namespace balcora::link
