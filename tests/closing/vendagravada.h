#pragma once
// A finished sale recorded the way the terminal records it: the lines and
// payment lines go into a terminal's own `dblocal` (a throwaway SQLite file)
// and `fechacupom` writes the sale into `banco`. For the tests of what reads
// a recorded sale (receipts, NFC-e, summaries), so that their sale holds
// what the recording writes and nothing filled in by hand.

#include <QDateTime>
#include <QString>
#include <vector>

#include "closing/fechacupom.h"
#include "data/database.h"

namespace balcora::testsupport {

struct ItemParaGravar {
    int codigo = 0;
    double qtde = 1;
    double valor = 0;
    double descontop = 0;
    bool naoEntregue = false;  // delivered later: the sale schedules it (cupom11)
};

struct PagamentoParaGravar {
    QString forma = "DINHEIRO";
    int evento = 0;
    double valor = 0;
    QDate venc = {};  // empty: the day of the sale
};

struct VendaParaGravar {
    int numero = 1;  // the number the sale gets (the shop's counter is set to it)
    QDateTime quando;
    QString terminal = "CAIXA01";
    data::Values path = {};  // the terminal's `path` row (captions of the identification fields...)
    // What the closing hands over: customer, recipient, seller, attendant,
    // identification, delivery... When `vltotal` is 0 the totals come from
    // the items (gross, item discounts, net).
    closing::DadosFechamento dados;
    std::vector<ItemParaGravar> itens;
    std::vector<PagamentoParaGravar> pagamentos;
};

// Records the sale; `banco` needs its `sistema` row. Returns the sale's
// number. Raises DatabaseError as fechacupom does.
int gravaVenda(data::Database& banco, const VendaParaGravar& v);

}  // namespace balcora::testsupport
