// A label's bytes: the command script per layout and each printer
// language, against golden files; the values an element prints.
#include <gtest/gtest.h>

#include "etiquetas/etiqueta.h"
#include "etiquetas/formato.h"
#include "etiquetas/linguagens.h"
#include "etiquetas/script.h"
#include "golden.h"

using namespace balcora;
using namespace balcora::etiquetas;
using balcora::testetiquetas::confereGolden;

namespace {

data::Row linha(const QStringList& nomes, const QVariantList& valores) {
    return data::Row(std::make_shared<const QStringList>(nomes), valores);
}

// A product as the catalogue holds it (one NULL column, `marca`).
FontesDados fontes() {
    FontesDados f;
    f.produto = linha({"codigo", "ref", "descricao", "barra", "venda", "qtde", "marca", "ativo", "data_ultima_compra"},
                      {123, "PAR-10", QString::fromUtf8("PARAFUSO SEXTAVADO AÇO 10MM"), "7891234567895", 1234.5,
                       7.9, QVariant(), true, QDateTime(QDate(2026, 3, 9), QTime(14, 5, 30))});
    f.sistema = linha({"fantasia", "cidade"}, {"LOJA TESTE", "PELOTAS"});
    return f;
}

ElementoEtiqueta texto(int h, int v, int campo, const QString& dado, int tipo = 0) {
    ElementoEtiqueta e;
    e.operacao = 0;
    e.Horizontal = h;
    e.Vertical = v;
    e.fonte = "2";
    e.MultiplicadorH = 1;
    e.MultiplicadorV = 2;
    e.SubFonte = 0;
    e.dado_fonte = 1;
    e.dado_campo = campo;
    e.dado = dado;
    e.DataType = tipo;
    return e;
}

// Every kind of element: a description cut to 20 characters, a price with
// a mask, an EAN-13, a box with sides of one thickness, a box with sides
// of two, a line and a literal turned 90°.
std::vector<ElementoEtiqueta> elementosCompletos() {
    std::vector<ElementoEtiqueta> r;
    ElementoEtiqueta d = texto(5, 3, 2, "descricao");
    d.dado_pinicio = 1;
    d.dado_pfim = 21;
    r.push_back(d);
    ElementoEtiqueta p = texto(40, 18, 8, "venda", 1);
    p.dado_mascara = "#,##0.00";
    p.MultiplicadorH = 2;
    p.ImprimirReverso = true;
    r.push_back(p);
    ElementoEtiqueta b;
    b.operacao = 1;
    b.Horizontal = 5;
    b.Vertical = 10;
    b.TipoBarras = 0;
    b.LarguraBarraLarga = 3;
    b.LarguraBarraFina = 1;
    b.AlturaCodBarras = 8;
    b.ExibeCodigo = 1;
    b.dado_fonte = 1;
    b.dado = "barra";
    b.DataType = 0;
    r.push_back(b);
    ElementoEtiqueta caixa;
    caixa.operacao = 2;
    caixa.Horizontal = 1;
    caixa.Vertical = 1;
    caixa.Largura = 60;
    caixa.Altura = 28;
    caixa.EspessuraHorizontal = 1;
    caixa.EspessuraVertical = 1;
    r.push_back(caixa);
    ElementoEtiqueta caixa2 = caixa;
    caixa2.Largura = 20;
    caixa2.Altura = 10;
    caixa2.EspessuraVertical = 2;
    r.push_back(caixa2);
    ElementoEtiqueta l;
    l.operacao = 3;
    l.Horizontal = 2;
    l.Vertical = 16;
    l.Largura = 56;
    l.EspessuraHorizontal = 1;
    r.push_back(l);
    ElementoEtiqueta lit;
    lit.operacao = 0;
    lit.Horizontal = 62;
    lit.Vertical = 2;
    lit.Orientacao = 3;
    lit.fonte = "1";
    lit.dado_fonte = 0;
    lit.dado_literal = QString::fromUtf8("PROMOÇÃO \"10\"");
    r.push_back(lit);
    return r;
}

ModeloEtiqueta modeloCompleto(int linguagem) {
    ModeloEtiqueta m;
    m.codigo = 3;
    m.ETQ_Modelo = linguagem;
    m.ETQ_PX = 2;
    m.ETQ_PY = 1;
    m.ETQ_Temperatura = 12;
    m.ETQ_Velocidade = 3;
    m.ETQ_Avanco = 5;
    m.ETQ_BackFeed = true;
    m.ETQ_DPI = 0;
    m.ETQ_MargemEsquerda = 2;
    m.ETQ_Origem = 1;
    m.ETQ_PaginaDeCodigo = 6;
    m.ETQ_Unidade = 0;
    return m;
}

}  // namespace

// The script of the three layouts a shop meets: every element kind in
// millimetres; inches with every optional column empty (the script's own
// defaults), an EAN-8 (no symbology letter) and a row of 12345 ("2345");
// a model without elements and with a unit the script does not know.
TEST(Script, LayoutsAgainstTheirGoldenFiles) {
    ModeloEtiqueta m = modeloCompleto(1);
    m.ETQ_Impressao_por_Script = true;
    confereGolden("script_completo.etq", scriptEtiqueta(m, comValores(elementosCompletos(), fontes()), 7));

    ModeloEtiqueta vazio;
    vazio.ETQ_Unidade = 1;
    vazio.ETQ_PY = 12000;
    ElementoEtiqueta t;  // every column empty: a text of the literal ""
    ElementoEtiqueta b;
    b.operacao = 1;
    b.TipoBarras = 1;
    b.Vertical = 345;
    b.dado_fonte = 1;
    b.dado = "barra";
    ElementoEtiqueta caixa, traco;
    caixa.operacao = 2;
    traco.operacao = 3;
    ElementoEtiqueta outro;
    outro.operacao = 9;  // writes nothing
    ElementoEtiqueta nulo = texto(0, 0, 4, "marca");  // NULL brand: the line is still written
    confereGolden("script_padroes.etq",
                  scriptEtiqueta(vazio, comValores({t, b, caixa, traco, outro, nulo}, fontes()), 1));

    ModeloEtiqueta semUnidade;
    semUnidade.ETQ_Unidade = 7;
    semUnidade.ETQ_Temperatura = 8;
    confereGolden("script_vazio.etq", scriptEtiqueta(semUnidade, {}, 12));
}

TEST(Script, NumbersOfFixedDigits) {
    EXPECT_EQ(digitos(12345, 4), "2345");
    EXPECT_EQ(digitos(7, 4), "0007");
    EXPECT_EQ(digitos(90, 3), "090");
    EXPECT_EQ(digitos(0, 3), "000");
}

// The same label in each printer language.
TEST(Linguagens, EachLanguageAgainstItsGoldenFile) {
    const auto elementos = comValores(elementosCompletos(), fontes());
    confereGolden("ppla.etq", etiquetaPPLA(modeloCompleto(1), elementos, 7));
    confereGolden("pplb.etq", etiquetaPPLB(modeloCompleto(2), elementos, 7));
    confereGolden("zpl.etq", etiquetaZPL(modeloCompleto(3), elementos, 7));
    confereGolden("epl2.etq", etiquetaEPL2(modeloCompleto(4), elementos, 7));
    // The model's language picks the generator; none gives no job.
    EXPECT_EQ(etiquetaLinguagem(modeloCompleto(3), elementos, 7), etiquetaZPL(modeloCompleto(3), elementos, 7));
    EXPECT_TRUE(etiquetaLinguagem(modeloCompleto(0), elementos, 7).isEmpty());
}

// Units and resolutions: 25,4 mm is one inch, so 203, 300 or 600 dots.
TEST(Linguagens, LengthsAreConvertedToTheLanguagesUnit) {
    ElementoEtiqueta l;
    l.operacao = 3;
    l.Horizontal = 254;
    l.Largura = 10;
    l.EspessuraHorizontal = 1;
    const std::vector<ElementoComValor> um = {{l, {}}};
    struct Caso {
        int unidade, resolucao;
        const char* zpl;
        const char* ppla;
    };
    for (const Caso& c : {Caso{3, 0, "^FO203,0^GB8,1,1^FS", "1X1100000000254L00100001"},
                          Caso{3, 1, "^FO300,0^GB12,1,1^FS", "1X1100000000254L00100001"},
                          Caso{2, 2, "^FO254,0^GB10,1,1^FS", "1X1100000000108L00040000"},
                          Caso{0, 0, "^FO2030,0^GB80,8,8^FS", "1X1100000002540L01000010"}}) {
        ModeloEtiqueta m;
        m.ETQ_Unidade = c.unidade;
        m.ETQ_DPI = c.resolucao;
        EXPECT_TRUE(etiquetaZPL(m, um, 1).contains(c.zpl)) << c.unidade << "/" << c.resolucao << "\n"
                                                           << etiquetaZPL(m, um, 1).toStdString();
        EXPECT_TRUE(etiquetaPPLA(m, um, 1).contains(c.ppla)) << c.unidade << "/" << c.resolucao << "\n"
                                                             << etiquetaPPLA(m, um, 1).toStdString();
    }
}

// What the catalogue holds reaches the label as text: no control
// character of a description, a literal or a font name is ever a command.
TEST(Valores, ControlCharactersNeverReachTheLabel) {
    FontesDados f = fontes();
    f.produto = linha({"descricao"}, {QString::fromLatin1("CABO\x1B" "p\x00" "2\x19\xFA USB\r\n^XZ", 20) + QChar(0x9B) +
                                      QChar(0xF71B)});
    ElementoEtiqueta e = texto(0, 0, 2, "descricao");
    e.fonte = QString("2\x1B");
    ElementoEtiqueta lit;
    lit.dado_literal = QString("A\x02L\rB");
    const auto elementos = comValores({e, lit}, f);
    EXPECT_EQ(elementos[0].valor, QString::fromLatin1("CABOp2\xFA USB^XZ"));
    EXPECT_EQ(elementos[1].valor, "ALB");
    ModeloEtiqueta m = modeloCompleto(1);
    for (const QByteArray& job : {scriptEtiqueta(m, elementos, 1), etiquetaPPLA(m, elementos, 1),
                                  etiquetaPPLB(m, elementos, 1), etiquetaEPL2(m, elementos, 1)}) {
        EXPECT_FALSE(job.contains('\x1B'));
        EXPECT_FALSE(job.contains('\x19'));
        EXPECT_FALSE(job.contains("\xC2\x9B"));
        EXPECT_TRUE(job.contains("CABOp2\xFA USB"));  // Windows-1252, as the job goes
    }
    // ZPL: the text cannot close the label or start a command either.
    const QByteArray zpl = etiquetaZPL(modeloCompleto(3), elementos, 1);
    EXPECT_EQ(zpl.count("^XZ"), 1);
    EXPECT_TRUE(zpl.contains("^FDCABOp2\xFA USB XZ^FS"));
    // Nor can a font name.
    ElementoEtiqueta fonte;
    fonte.fonte = "^XZ";
    EXPECT_TRUE(etiquetaZPL(modeloCompleto(3), {{fonte, "A"}}, 1).contains("^A0N,10,10^FDA^FS"));
}

// The value by source and data type, and the cut of text elements.
TEST(Valores, BySourceTypeAndMask) {
    struct Caso {
        int fonte;
        QString dado;
        std::optional<int> tipo;
        QString mascara;
        QString esperado;
    };
    const std::vector<Caso> casos = {
        {1, "descricao", 0, "", QString::fromUtf8("PARAFUSO SEXTAVADO AÇO 10MM")},
        {1, "venda", 1, "#,##0.00", "1.234,50"},
        {1, "venda", 2, "0.0", "1234,5"},
        {1, "venda", 1, "", "1234,5"},
        {1, "qtde", 1, "000", "008"},
        {1, "venda", 1, "\"R$ \"#,##0.00", "R$ 1.234,50"},
        {1, "ativo", 3, "", "True"},
        {1, "data_ultima_compra", 4, "dd/mm/yyyy", "09/03/2026"},
        {1, "data_ultima_compra", 5, "hh:nn", "14:05"},
        {1, "marca", 0, "", ""},           // NULL
        {1, "naoexiste", 0, "", ""},       // a column the product does not have
        {1, "venda", 9, "", ""},           // a type the terminal does not know
        {2, "nome", 0, "", ""},            // no customer chosen
        {3, "fantasia", 0, "", "LOJA TESTE"},
        {7, "fantasia", 0, "", ""},        // a source outside 0 to 3
        {0, "venda", 1, "0.00", "LITERAL"},  // literal: always text
    };
    for (const Caso& c : casos) {
        ElementoEtiqueta e;
        e.operacao = 1;  // no cut
        e.dado_fonte = c.fonte;
        e.dado = c.dado;
        e.DataType = c.tipo;
        e.dado_mascara = c.mascara;
        e.dado_literal = "LITERAL";
        EXPECT_EQ(valorElemento(e, fontes()), c.esperado) << c.fonte << " " << c.dado.toStdString();
    }
}

TEST(Valores, TextElementsTakeTheCutOfTheirPositions) {
    EXPECT_EQ(corta("ABC", 1, 11), "ABC       ");  // 10 characters, space-padded
    EXPECT_EQ(corta("ABCDEFGHIJKLMN", 1, 11), "ABCDEFGHIJ");
    EXPECT_EQ(corta("ABCDEF", 3, 5), "CD");
    EXPECT_EQ(corta("ABCDEF", 5, 5), "ABCDEF");  // not below: whole
    EXPECT_EQ(corta("ABCDEF", 6, 2), "ABCDEF");
    EXPECT_EQ(corta("ABCDEF", std::nullopt, std::nullopt), "ABCDEF");
    // Only text elements are cut.
    ElementoEtiqueta e;
    e.dado_literal = "ABC";
    e.dado_pinicio = 1;
    e.dado_pfim = 3;
    EXPECT_EQ(valorElemento(e, {}), "AB");
    e.operacao = 1;
    EXPECT_EQ(valorElemento(e, {}), "ABC");
}

TEST(Formatos, NumberPatterns) {
    struct Caso {
        double valor;
        const char* mascara;
        const char* esperado;
    };
    for (const Caso& c : {Caso{1234567.891, "#,##0.00", "1.234.567,89"}, Caso{0.5, "#,##0.00", "0,50"},
                          Caso{0.5, "#.##", ",5"}, Caso{2.675, "0.00", "2,68"}, Caso{-3.5, "0", "-4"},
                          Caso{12.0, "0.0#", "12,0"}, Caso{12.345, "0.0#", "12,35"}, Caso{7, "00000", "00007"},
                          Caso{-0.001, "0.00", "0,00"}, Caso{5, "0.00;(0.00)", "5,00"}, Caso{3, "0 \"un\"", "3 un"}})
        EXPECT_EQ(formataNumero(c.valor, c.mascara), QString::fromUtf8(c.esperado)) << c.mascara << " " << c.valor;
    EXPECT_EQ(formataDataHora(QDateTime(QDate(2026, 1, 2), QTime(0, 0)), ""), "02/01/2026");
    EXPECT_EQ(formataDataHora(QDateTime(QDate(2026, 1, 2), QTime(8, 9, 7)), "yy-mm-dd hh\"h\"nn:ss"),
              "26-01-02 08h09:07");
}
