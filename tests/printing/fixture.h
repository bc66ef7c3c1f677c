#pragma once
// A shop, two printer models and a sale recorded by the terminal's own
// recording (fechacupom).

#include <QDate>
#include <QString>

#include "data/database.h"

namespace balcora::testprinting {

// Printer model `codigo` with `largura` columns and the usual ESC/POS
// codes (bold ESC E, condensed ESC M, expanded GS !, cut GS V, drawer ESC p,
// EAN-13 bar code GS k 2), `avanco` 1.
void insereModelo(data::Database& dblocal, int codigo, int largura, bool comGaveta = true);
// The local `path` row naming the printer and the model.
void insereConfiguracao(data::Database& dblocal, const QString& impressora, int modelo);
void insereLoja(data::Database& banco);

struct Pagamento {
    QString forma;
    int evento;
    double valor;
    QDate venc = {};
};

// Customer 15 MARIA SILVA (AV BRASIL 55, PELOTAS RS, CPF 123.456.789-09)
// with the register columns `mais`.
void insereCliente(data::Database& banco, const data::Values& mais = {});
// Sale 42 of customer 15 (inserted when not registered yet) by seller 3
// JOAO at CAIXA01 on 09/03/2026 14:05:30: two products (one with 10% off),
// paid as `pagamentos`. `desconto` is the sale's discount over the products
// (total = 30,00 − it).
void insereVenda(data::Database& banco, double desconto, const std::vector<Pagamento>& pagamentos);
void insereForma(data::Database& banco, const QString& descricao, int evento, bool imprimeadicional,
                 bool imprimirtermo = false);

}  // namespace balcora::testprinting
