#include "catalogue.h"

#include <QStringList>

#include "data/textos.h"
#include "data/transaction.h"

namespace balcora::admin {

namespace {

const char* const kNouns[] = {"ARROZ",         "FEIJAO",   "ACUCAR",     "CAFE",     "LEITE",
                              "OLEO",          "SABAO",    "DETERGENTE", "PARAFUSO", "LAMPADA",
                              "CABO",          "TOMADA",   "CANETA",     "CADERNO",  "CAMISETA",
                              "MEIA",          "BISCOITO", "MACARRAO",   "SUCO",     "AGUA MINERAL",
                              "FITA ISOLANTE", "PILHA",    "TINTA",      "PINCEL"};
const char* const kQualities[] = {"TIPO 1",      "INTEGRAL", "PREMIUM", "ECONOMICO", "LIGHT",
                                  "TRADICIONAL", "GRANDE",   "PEQUENO", "AZUL",      "BRANCO"};
const char* const kBrands[] = {"BOA MESA", "SUL FORTE", "GAUCHA",   "PAMPA",
                               "SERRANA",  "LITORAL",   "CAMPEIRA", "PORTO"};
const char* const kUnits[] = {"UN", "KG", "PC", "CX", "LT", "MT"};
const char* const kNcm[] = {"10063021", "07133319", "17019900", "09012100", "04012010",
                            "15079011", "34011190", "34022000", "73181500", "85395000",
                            "85444900", "85366990", "96081000", "48202000", "61091000",
                            "61159500", "19053100", "19021900", "20098990", "22011000"};

template <size_t N>
const char* pick(const char* const (&list)[N], qint64 n) {
    return list[n % qint64(N)];
}

}  // namespace

QStringList catalogueColumns() {
    return {"codigo", "ref",     "descricao", "un",      "barra",   "marca",          "ncm",
            "custo",  "venda",   "qtde",      "balanca", "produto", "CST_CSOSN_ICMS", "CFOP",
            "origem", "desconto"};
}

QVariantList catalogueProduct(qint64 n) {
    const QString description =
        QStringLiteral("%1 %2 %3 %4")
            .arg(pick(kNouns, n), pick(kQualities, n / 7), pick(kBrands, n / 3))
            .arg(n % 997 + 1);
    const QString body = QStringLiteral("789%1").arg(n % 1000000000, 9, 10, QChar('0'));
    const double cost = 1.0 + double((n * 7919) % 50000) / 100.0;
    const double price = double(qRound64(cost * 145.0)) / 100.0;
    return {n,
            QStringLiteral("R%1").arg(n, 7, 10, QChar('0')),
            description,
            pick(kUnits, n),
            body + data::digitoEAN13(body),
            pick(kBrands, n / 3),
            pick(kNcm, n),
            cost,
            price,
            double(n % 200),
            false,
            description + ' ' + pick(kBrands, n / 3),
            "102",
            "102",  // the NFC-e writes the leading 5 itself
            0,
            10.0};
}

qint64 insertCatalogue(data::Database& db, qint64 count,
                       const std::function<void(qint64)>& progress) {
    const qint64 first =
        db.scalar("SELECT coalesce(max(codigo), 0) FROM produtos").toLongLong() + 1;
    data::Prepared insert = db.prepareInsert("produtos", catalogueColumns());
    constexpr qint64 kChunk = 5000;
    qint64 done = 0;
    while (done < count) {
        data::Transaction tx(db);
        const qint64 end = std::min(count, done + kChunk);
        for (; done < end; ++done) insert.exec(catalogueProduct(first + done));
        tx.commit();
        if (progress) progress(done);
    }
    return done;
}

}  // namespace balcora::admin
