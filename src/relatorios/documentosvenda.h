#pragma once
// The page documents of one recorded sale, as texts laid in bands
// (relatorios::Relatorio): the standard receipt, the simplified receipt,
// the receipt with a tear-off stub (also in larger type), the receipt with
// each item's composition, the return receipt, the purchase vouchers and
// the delivery guide. Read from the sale's rows in `banco` (`cupom` and its
// detail tables, the shop's `sistema`), never from the screen.
//
// Which summary lines show: "Desconto R$", "Serviços R$", "Despesas R$"
// and "Encargos R$" only when their amount is not zero; "Valor bruto R$"
// only when at least one of them shows (something stands between the
// gross and the total), since alone it would only repeat the total.
// Identification fields show only when they hold a value; the delivery
// block only when the sale has a delivery address.

#include <QString>
#include <optional>
#include <vector>

#include "data/database.h"
#include "relatorios/bandas.h"

namespace balcora::relatorios {

enum class DocumentoVenda {
    Padrao,             // "A - Comprovante gráfico padrão" (also the sale's e-mail)
    Simplificado,       // "B - Comprovante gráfico simplificado"
    Canhoto,            // "C - Comprovante Gráfico com canhoto"
    CanhotoLetraMaior,  // the same in larger type
    Composicao,         // "F - Comprovante com composição"
    Devolucao,          // "G - Recibo de devolução grafico"
    Vale,               // "L - Vale compras gráfico" (one page per voucher)
    GuiaEntrega,        // "O - Guia de Entrega gráfico"
};

// Why a document could not be made.
enum class FaltaDocumento { Nada, Venda, Devolucoes, Vales, Entrega };

struct DocumentosVenda {
    std::vector<Relatorio> paginas;  // empty when `falta` says why
    FaltaDocumento falta = FaltaDocumento::Nada;
};

// Document `qual` of sale `numero`; `logo`: the picture file of the
// heading ("logo.bmp" of the working folder; empty or missing: none).
// Raises DatabaseError.
DocumentosVenda montaDocumento(data::Database& banco, DocumentoVenda qual, int numero,
                               const QString& logo = {});

// The payment-line memo lines: form left-aligned in `largura` + " " +
// due date + "  " + value, of sale `numero`'s payment lines in order.
QStringList linhasPagamento(data::Database& banco, int numero, int largura);

}  // namespace balcora::relatorios
