/*
 * Builds the receipt of an agreement payment. `reciboDoMovimento` gathers the kind-4 credit
 * entries recorded under one movement number, with the customer's name and the rounded total.
 * `textoRecibo` lays them out as 48-column text lines. `extenso` writes an amount in Portuguese
 * words, using `inteiro` for the whole reais and `ate999` for each group of up to three digits.
 */
#include "convenio/recibo.h"

#include "data/textos.h"
#include "data/valores.h"

namespace balcora::convenio {

// Returns nothing when the movement has no positive kind-4 credit, or when the customer of its
// first entry (in `ID_Lcto` order) is not found.
std::optional<ReciboConvenio> reciboDoMovimento(data::Database& banco, double movimento, int tipo_documento) {
    const data::Rows credito = banco.select(
        "SELECT codigo, descricao, credito FROM ficha WHERE movimento=? AND credito>0 AND tipo_lancamento=4 "
        "ORDER BY ID_Lcto",
        {movimento});
    if (credito.empty()) return std::nullopt;
    ReciboConvenio r;
    r.tipo_documento = tipo_documento;
    r.codigo = credito.front().value("codigo").toInt();
    const auto c = banco.selectOne("SELECT nome FROM cliente WHERE codigo=?", {r.codigo});
    if (!c) return std::nullopt;
    r.nome = c->value("nome").toString();
    for (const data::Row& l : credito) {
        QString forma = l.value("descricao").toString();
        // "RECEBIMENTO " is 12 characters, so "RECEBIMENTO DINHEIRO" is listed as "DINHEIRO".
        if (forma.startsWith("RECEBIMENTO ")) forma = forma.mid(12);
        const double v = l.value("credito").toDouble();
        r.pagamentos.push_back({forma, v});
        r.total += v;
    }
    // Rounded once, after the sum, to two places by `arredondaABNT`.
    r.total = data::arredondaABNT(r.total, 2);
    return r;
}

QString linhaRecibo(int tipo_documento) {
    return tipo_documento == 1 ? "Valor recebido para qyutacao de débitos." : "Valor recebido em abatimento de débitos.";
}

QStringList textoRecibo(const ReciboConvenio& r, const QDateTime& agora) {
    // Any document type other than 1 prints as an abatement receipt.
    const bool quitacao = r.tipo_documento == 1;
    QStringList l{quitacao ? "       R E C I B O   D E   Q U I T A C A O      "
                           : "     R E C I B O   D E   A B A T I M E N T O",
                  QString(48, '-'),
                  QString::number(r.codigo) + " - " + r.nome,
                  "Emitido em.:" + agora.date().toString("dd/MM/yyyy") + "    Hora.:" + agora.time().toString("HH:mm:ss"),
                  QString(48, '-'),
                  quitacao ? " Valor recebido p/quitacao de debitos." : " Valor recebido em abatimento a debitos.",
                  "   ",
                  "   ",
                  "  Forma de Pagamento     Valor R$   ",
                  " ==================== =============="};
    for (const auto& p : r.pagamentos)
        l << " " + data::alinhaesquerda(p.forma, 20) + " " + data::Valor2d(p.valor);
    // The total is trimmed so its digits follow the label directly.
    l << " ==================== ==============" << "             Total R$ " + data::Valor2d(r.total).trimmed();
    for (int i = 0; i < 5; ++i) l << "   ";
    l << QString(48, '-');
    return l;
}

namespace {

const char* const kUnidades[] = {"zero", "um", "dois", "três", "quatro", "cinco", "seis", "sete", "oito", "nove",
                                 "dez", "onze", "doze", "treze", "quatorze", "quinze", "dezesseis", "dezessete",
                                 "dezoito", "dezenove"};
const char* const kDezenas[] = {"", "", "vinte", "trinta", "quarenta", "cinquenta", "sessenta", "setenta", "oitenta",
                                "noventa"};
const char* const kCentenas[] = {"", "cento", "duzentos", "trezentos", "quatrocentos", "quinhentos", "seiscentos",
                                 "setecentos", "oitocentos", "novecentos"};

// 1 to 999.
QString ate999(int n) {
    // Exactly 100 is "cem"; 101 to 199 use "cento", so 145 gives "cento e quarenta e cinco".
    if (n == 100) return "cem";
    QStringList partes;
    if (n >= 100) partes << kCentenas[n / 100];
    const int resto = n % 100;
    // Numbers 10 to 19 come whole from `kUnidades`; from 20, a tens word plus the unit, so 37
    // gives "trinta e sete".
    if (resto >= 20) {
        partes << kDezenas[resto / 10];
        if (resto % 10) partes << kUnidades[resto % 10];
    } else if (resto > 0) {
        partes << kUnidades[resto];
    }
    return partes.join(" e ");
}

// A whole number of units, with "mil", "milhão" and so on.
QString inteiro(qint64 n) {
    struct Escala {
        qint64 valor;
        const char* singular;
        const char* plural;
    };
    const Escala escalas[] = {{1000000000LL, "bilhão", "bilhões"}, {1000000LL, "milhão", "milhões"}, {1000, "mil", "mil"}};
    QStringList grupos;
    qint64 resto = n;
    int ultimo = 0;
    for (const Escala& e : escalas) {
        // Each scale's group is 0 to 999 once the larger scales are taken off; 2500 gives g=2 at
        // 1000 ("dois mil") and leaves 500.
        const int g = int(resto / e.valor);
        resto %= e.valor;
        if (!g) continue;
        // One thousand is written "mil", never "um mil".
        if (e.valor == 1000 && g == 1)
            grupos << "mil";
        else
            grupos << ate999(g) + " " + (g == 1 ? e.singular : e.plural);
    }
    // Only a remainder below 1000 sets `ultimo`, so the joining rule below looks at that remainder
    // alone.
    if (resto) {
        grupos << ate999(int(resto));
        ultimo = int(resto);
    }
    // Zero comes out as "zero".
    if (grupos.isEmpty()) return kUnidades[0];
    // "mil e cem", "dois mil e quinhentos": "e" before a last group that is
    // below 100 or a round hundred.
    QString t;
    // 2500 gives "dois mil e quinhentos", while 1250 gives "mil duzentos e cinquenta", because 250
    // is neither below 100 nor a round hundred.
    for (int i = 0; i < grupos.size(); ++i) {
        if (i == 0)
            t = grupos[i];
        else if (i == grupos.size() - 1 && ultimo && (ultimo < 100 || ultimo % 100 == 0))
            t += " e " + grupos[i];
        else
            t += " " + grupos[i];
    }
    return t;
}

}  // namespace

QString extenso(double valor) {
    // The sign is dropped and the amount rounded to cents; 1234.5 gives 123450 centavos, so 1234
    // reais and 50 cents.
    const qint64 centavos = qRound64(data::arredondaABNT(std::abs(valor), 2) * 100);
    const qint64 reais = centavos / 100;
    const int cents = int(centavos % 100);
    QString t;
    if (reais > 0) {
        t = inteiro(reais);
        // "um milhão de reais", "dois milhões de reais".
        if (reais % 1000000 == 0) t += " de";
        t += reais == 1 ? " real" : " reais";
    }
    if (cents > 0) {
        if (!t.isEmpty()) t += " e ";
        t += ate999(cents) + (cents == 1 ? " centavo" : " centavos");
    }
    // An amount that rounds to zero is written as "zero real".
    if (t.isEmpty()) t = "zero real";
    return t;
}

}  // namespace balcora::convenio
