#pragma once
// The shift summary: what the drawer should hold before a shift is closed,
// and what a closed shift held. Built from the shift's movement lines
// (`pdv1`), its cancelled sales (`cupom` with `estornado`) and the items
// removed from sales in progress (`pdv2`). The same summary feeds the
// summary screen, the closed-shifts screen, the 40-column print, the page
// report and the closing of the shift, so what the operator saw is what is
// carried to the cash book.
//
// Amounts are summed in cents, each term taken at two decimals as the
// screens show it. Lines of status 20 ("Troco") count nowhere.
//
// User-interface thread.

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QTime>
#include <vector>

#include "data/database.h"

namespace balcora::cash {

struct TotalForma {
    QString forma;
    double total = 0;
};

struct TotalOperacao {
    int status = 0;
    QString descricao;  // the cash-event name; "IDEFINIDO" for an unknown code
    double valor = 0;
};

// A product of the shift's cancelled sales, quantities summed.
struct ProdutoCancelado {
    int codigo = 0;
    QString ref, descricao, un, classe;  // classe: the product's brand
    double qtde = 0;
};

// An item removed from a sale in progress (`pdv2`).
struct ItemRemovido {
    QDate data;
    QTime hora;
    int codigo = 0;
    QString descricao;  // the product's
    double qtde = 0;
    double valor = 0;
    int operador = 0;
    QString nome;  // the operator's
};

// The shift row as summarised (`tblpdv`).
struct DadosTurno {
    bool existe = false;
    int numero = 0;
    int codigo = 0;  // who opened it
    QString nome;    // and their name
    QString terminal, serie;
    QDate dti, dtf;
    QTime hi, hf;
    double saldo = 0;  // as stored (a closed shift's balance)
    QVariant loja, caixa;
    bool fechou = false;
};

// One movement line of the shift, as the "Operações" page shows it.
struct LinhaResumo {
    QDate data;
    QTime hora;
    QString forma;
    double entrada = 0, saida = 0;
    QVariant status;     // may be empty
    QString operacao;    // the cash-event name; "INDEFINIDO" when empty or unknown
    int cupom = 0;
    QString descricao;
    QString coo;
    int operador = 0;
    QString nome_operador;
    double movimento = 0;
};

struct ResumoTurno {
    DadosTurno turno;
    std::vector<LinhaResumo> linhas;  // by date, time and movement number
    double entradas = 0, saidas = 0, saldo = 0;
    double vendas = 0;  // lines of status 1 and 30
    double outras = 0;  // every other line
    std::vector<TotalForma> totais;          // in order of first appearance
    std::vector<TotalOperacao> operacoes;    // in order of first appearance
    std::vector<ProdutoCancelado> cancelados;
    int cupons_cancelados = 0;
    double valor_cancelado = 0;
    std::vector<ItemRemovido> removidos;
    int qtde_removidos = 0;
    double valor_removidos = 0;
};

// The name of a cash-event code in the per-operation totals: as the
// movement grid names it, but an unknown code reads "IDEFINIDO" there.
QString nomeoperacao(int status);

// The summary of shift `turno` (an empty one when the shift does not
// exist). Raises DatabaseError.
ResumoTurno resumoturno(data::Database& banco, int turno);

// The shop's data in the page report's header (`sistema`).
struct DadosLoja {
    QString fantasia, razao, endereco_completo, bairro, cidade, telefone, uf, email;
};
DadosLoja dadosloja(data::Database& banco);

// The page report's memo: one line per form, the form padded or cut to 20,
// a blank and the value.
QStringList linhasformas(const ResumoTurno& r);

// The balance of the page report's summary band: the computed one for the
// open shift, the stored one for a closed shift.
double saldorelatorio(const ResumoTurno& r);

// What the 40-column summary prints.
struct OpcoesImpressao {
    QString terminal;        // the terminal line ("Terminal.:"); left out when empty
    QDateTime agora;         // "Data" and "Hora"
    bool detalhes = false;   // "F2 - Imprimir detalhes"
    bool cancelamentos = true;  // the cancellations blocks (with detalhes)
};

// The 40-column summary's lines, as handed to the receipt printer.
QStringList linhasresumo(const ResumoTurno& r, const OpcoesImpressao& opcoes);

}  // namespace balcora::cash
