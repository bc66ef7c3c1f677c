#pragma once
// A receivable title (`cr`) as the counter sees it on a date: its stored
// columns, the holder's CPF/CNPJ and RG/IE from the register, and its
// corrected value (days late, interest, fine) on that date. Also the
// 40-column receipts of a paid or abated title.
//
// Thread: the databases' owner (user-interface thread).

#include <QDate>
#include <QString>
#include <QStringList>
#include <optional>

#include "data/database.h"
#include "sale/titulos.h"

namespace balcora::receber {

struct Titulo {
    int nro = 0;
    int codigo = 0;
    QString nome, documento, descricao, cnpj, ie, forma_pgto;
    QDate data, vencimento, dtbaixa;
    double valor = 0, jurop = 0, multap = 0, juro = 0, multa = 0;
    double vl_abatimento = 0, vlpgto = 0;
    bool baixado = false;
    QVariant cupom, movimentocaixa;
    int tipo = 0;
    // On the date it was read for.
    int atraso = 0;
    double vl_juro = 0, vl_multa = 0, vl_total = 0;

    static Titulo de(const data::Row& r, int tolerancia, const QDate& hoje);
    // `total`: the stored amounts (valor + juro + multa).
    double total() const;
};

// The shop's tolerance in days (`sistema.tolerancia`; empty is 0).
int tolerancia(data::Database& banco);

// The columns read for a title: cr.* with the holder's cnpj and ie.
QString selectTitulos();

// The title `nro` on `hoje`; nothing when there is no such title.
std::optional<Titulo> leTitulo(data::Database& banco, int nro, const QDate& hoje);

// A money text in receipts: "1.234,56", no padding.
QString dinheiro(double valor);

// The receipts. Each ends with two blank lines.
// The closing's receipt of an abatement of `pago` on `antes` (the title as
// read before it was recorded), paid on `pagamento`.
QStringList comprovanteAbatimento(const Titulo& antes, double pago, const QDate& pagamento);
// The closing's receipt of a single title settled with `pago`.
QStringList comprovanteQuitacaoTitulo(const Titulo& antes, double pago, const QDate& pagamento);
// The receivables screen's settlement receipt of a paid title.
QStringList comprovanteQuitacao(const Titulo& pago);
// The receivables screen's partial receipt: `valorAntes` and `vencimentoAntes`
// as they were before the abatement, `pago` the amount abated, `agora` when,
// `saldo` the title's corrected value afterwards.
QStringList comprovanteParcial(const Titulo& t, double valorAntes, const QDate& vencimentoAntes, double pago,
                               const QDateTime& agora, double saldo);
// The title as printed by "F5 - Imprimir título": `barras` is the printer's
// bar-code line of its document, `tolerancia` the shop's days of grace.
QStringList impressoTitulo(const Titulo& t, const QString& barras, int tolerancia);
// The reprint of an abated title's receipt ("Recibo de abatimento").
QStringList reciboAbatimento(const Titulo& t);

}  // namespace balcora::receber
