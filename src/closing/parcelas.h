#pragma once
// Instalment plans: the shop's plans (`desdobra`) and the arithmetic that
// turns an amount into dated instalments, monthly (a due day of the month)
// or by terms (days to the first instalment, days between the others),
// with simple interest and an optional down payment.
//
// Every amount is rounded to cents where the closing screen would show it;
// the rows always add up to the amount plus the interest, to the cent: the
// cent left over goes to the last row of a monthly plan and to the first
// row of a plan by terms.
//
// Pure functions over values, except Plano::busca/rapidos and gravaPrevia,
// which read `banco` and write the local preview `venda2`.
// Thread: any (the database functions: the databases' owner).

#include <QDate>
#include <QString>
#include <optional>
#include <vector>

#include "data/database.h"

namespace balcora::closing {

// An instalment plan (`desdobra`).
struct Plano {
    int codigo = 0;
    QString descricao;
    int parcelas = 1;
    int periodo = 0;   // days between instalments (by terms)
    int partida = 0;   // days to the first instalment (by terms)
    QString forma;     // payment form of the instalments
    int tipo = 0;      // 1 "Periódico mensal", anything else "Por prazos"
    int vencimento_dia = 0;  // 32 or more: the first due date is asked for
    int inicio_parcelamento_mes_atual = 0;  // 1 "Mes subsequente", else "Mês corrente"
    bool aplicar_juro = false;
    bool com_entrada = false;

    bool mensal() const { return tipo == 1; }
    bool subsequente() const { return inicio_parcelamento_mes_atual == 1; }
    bool perguntaVencimento() const { return vencimento_dia >= 32; }
    // A plan with no due day of the month (0, or NULL in the shop's table).
    bool semDiaVencimento() const { return vencimento_dia <= 0; }

    static std::optional<Plano> busca(data::Database& banco, int codigo);
    // The monthly plans in code order, at most 15: the quick-plan buttons.
    static std::vector<Plano> rapidos(data::Database& banco);
    // Every plan in code order (the plan list).
    static std::vector<Plano> todos(data::Database& banco);
};

// One instalment (`tvenda_parcelas`, with its amount before interest).
struct Parcela {
    QDate vencimento;
    double valor = 0;
    QString forma;
    double vl_juro = 0;
    double vlnominal = 0;
};

// Cents of an amount: how amounts are compared.
qint64 centavos(double valor);
// An amount as its money text reads back (ABNT rounding to cents).
double r2(double valor);
// The amount in a money field, rounded to cents; a text that is no number
// reads as 0 (the fields' key filters keep most of them out), and so does
// one of 100.000.000 or more (data::kLimiteValor).
double leValor(const QString& texto);
// The money text of an amount ("1.234,50"), without the field's padding.
QString textoValor(double valor);

// First due date of a monthly plan whose due day `dia` is at most 31: this
// month (the next one for "Mes subsequente"), the day lowered to the
// month's last day.
QDate primeiroVencimentoMensal(const QDate& hoje, int dia, bool subsequente);
// The proposal of the "Vencimento da venda" dialog (due day 32 or more).
QDate propostaVencimento(const QDate& hoje, bool subsequente);

// First due date and due day of a monthly plan that does not ask for the
// date (due day at most 31). A plan without a due day counts from today
// like a plan by terms: `partida` days when it has them, else today
// ("Mês corrente") or today + 30 ("Mes subsequente"); the later
// instalments fall on that date's day. Never before today.
struct InicioMensal {
    QDate d0;
    int dia = 0;
};
InicioMensal inicioMensal(const Plano& plano, const QDate& hoje);

// `n` monthly due dates starting from `d0` on day `dia` of each month (the
// day lowered to each month's last day). A first date before today moves
// the whole series one month later.
std::vector<QDate> vencimentosMensais(const QDate& hoje, const QDate& d0, int dia, int n);

// A monthly plan of `valor` (the cent left over on the last row). With
// `juro_mensal` > 0, simple interest (the monthly rate ÷ 30 per day until
// each due date) is spread evenly over the rows, the cent left over again
// on the last row. REQUIRES: d0 valid.
std::vector<Parcela> planoMensal(double valor, int n, const QString& forma, const QDate& hoje,
                                 const QDate& d0, int dia, double juro_mensal);

// A plan by terms: `n` instalments at `partida` + `periodo` × i days, with
// simple interest `juro_mensal` % a month; the cent left over on the first
// row.
std::vector<Parcela> planoPrazos(double valor, int n, int partida, int periodo,
                                 double juro_mensal, const QString& forma, const QDate& hoje);

// A monthly plan with a down payment: the first row is the down payment
// (`entrada` on `dataEntrada` in `formaEntrada`), then n − 1 monthly rows
// over the rest; interest, when asked, only over those. A down payment at
// or above the amount pays it all: one row of the amount, no instalment.
// The instalments fall on the plan's due day, or on the day of `d0` when
// the plan has none or asks for the date.
std::vector<Parcela> planoComEntrada(double valor, double entrada, const QDate& dataEntrada,
                                     const QString& formaEntrada, const Plano& plano,
                                     const QDate& hoje, const QDate& d0, bool juros,
                                     double juro_mensal);

// Total of the rows, in cents.
qint64 totalCentavos(const std::vector<Parcela>& parcelas);

// Rewrites the preview `venda2` ("delete from venda2", then one row each).
void gravaPrevia(data::Database& dblocal, const std::vector<Parcela>& parcelas);

}  // namespace balcora::closing
