#pragma once
// The NFC-e of a recorded sale: the note filled from the sale's rows in the
// shop's database (`cupom` and its detail tables), the catalogue's fiscal
// data (`produtos`, `cf`), the shop (`sistema`) and its fiscal settings
// (`confignf`). What comes out is a fiscal::Nota, totalled, ready for
// fiscal::preparaNota (XML, signature, QR code, schemas).
//
// The money follows the recorded sale: vProd is qCom × vUnCom rounded once
// (ABNT, two places), each item keeps its own discount, and the sale's
// discount and charges are spread over the items by value, the last one
// taking the remainder, so that vNF is the sale's `cupom.total`.
//
// The note's number is drawn only once the note could be built (a missing
// tax setting refuses it first, naming the product and the field) and is
// then tied to the sale at once, so a sale rebuilt after a failed send
// keeps its number (the caller passes it back in).
//
// Reads with bound values only. Thread: the one that owns `banco`.

#include <QDateTime>
#include <QString>
#include <functional>
#include <optional>

#include "platform/ambiente.h"
#include "data/database.h"
#include "data/textos.h"
#include "fiscal/nota.h"

namespace balcora::nfce {

// The fiscal data of one product, as `buscadadosncm` fills it. One record
// serves every row of a note: Qtde_trib and UN_Trib are written only when
// the product is found, so otherwise they keep the previous row's values.
struct TDados_NCM {
    QString NCM;
    QString CEST;
    QString CFOP;  // the three digits after the leading 5
    QString descricao;
    double IBPT_ibpt_aliq_est = 0;
    double IBPT_ibpt_aliq_fed = 0;
    double IBPT_ibpt_aliq_mun = 0;
    double IBPT_Total_tributos = 0;  // percent
    QString ICMS_CST_CSOSN;          // 3 characters ("060", "102", "500")
    double aliquota_ICMS = 0;
    double reducao_ICMS = 0;
    QString CST_PIS_COFINS;  // two digits
    double aliquota_COFINS = 0;
    double aliquota_PIS = 0;
    double mva = 0;
    double Aliq_ICMS_Destino = 0;
    double Qtde_trib = 0;
    QString UN_Trib;
};

struct ResultadoGeracao {
    fiscal::Nota nota;
    int numero_nfce = 0;  // the note's number; 0 when refused or not drawn yet
    QString erro;         // for the operator; empty when the note is filled
    bool ok() const { return erro.isEmpty(); }
};

// One note being filled and one of its items (geranfce.cpp).
struct NotaEmGeracao;
struct ItemEmGeracao;

class GeradorNfce {
public:
    // `relogio`: now, for dhEmi.
    // REQUIRES: `banco` and `relogio` outlive the object.
    GeradorNfce(data::Database& banco, const platform::Relogio& relogio);

    // The consumer-identification dialog (`Tfrmcpfcupom`): asked for the
    // CPF/CNPJ when the sale's customer exists but the sale carries no
    // document. Returns what was typed (may be empty). Unset: no document.
    std::function<QString()> identificaConsumidor;

    // Fills the note of sale `numero_venda` (its `cupom.numero`). A
    // `numero_nfce` below 1 draws a new number from the shop's counter;
    // a positive one is the number the sale already holds. Once the note
    // is filled the sale is tied to the number (`cupom.nfce_numero`) in one
    // transaction; a refused note draws no number.
    // A failing database raises data::DatabaseError.
    ResultadoGeracao geranfce(int numero_nfce, const QString& numero_venda);

    // geranfce in two steps, so the caller can check the whole document
    // (signature, QR code, schemas) before a number is drawn: `monta` fills
    // the note and draws nothing (nNF and cNF stay empty unless `numero_nfce`
    // is the sale's number already); `numera` then draws the number when the
    // note has none and ties the sale to it in one transaction.
    // REQUIRES (numera): r.ok().
    ResultadoGeracao monta(int numero_nfce, const QString& numero_venda);
    void numera(ResultadoGeracao& r, const QString& numero_venda);

    // Fiscal data of product `codigo_produto` into `dados` (see TDados_NCM).
    // True when the product exists; it is then the current product row.
    bool buscadadosncm(const QString& codigo_produto, TDados_NCM& dados);

    // The layout's payment code ("01" cash … "99" others) of a payment form
    // by its description in `formas` (its NFCe_tPag, else its index; see
    // cash::tPag).
    QString formanfce(const QString& forma);
    // The ANP description of a fuel code; "GENERICO" when unknown.
    QString descricaoanp(const QString& codigo);
    // The IBGE code of a city from `cidades`; -1 when not found.
    int codigomunicipio(const QString& cidade, const QString& uf);

private:
    // The note's groups, filled in this order by geranfce. The transport
    // group keeps the note's default (no transport); the totals are
    // fiscal::totalizanfce's.
    void autXML(NotaEmGeracao& g);
    void ide(NotaEmGeracao& g);
    void emitente(NotaEmGeracao& g);    // emit
    void destinatario(NotaEmGeracao& g);  // dest
    void detProdutos(NotaEmGeracao& g);  // the product items
    void detSemProduto(NotaEmGeracao& g);  // service and expense rows
    void rateio(NotaEmGeracao& g);  // the sale's discount and charges over the items
    void pag(NotaEmGeracao& g);
    void infAdic(NotaEmGeracao& g);
    // One item's prod and imposto groups.
    void prodProduto(NotaEmGeracao& g, const data::Row& item, fiscal::Det& det);
    // An item's ICMS, PIS, COFINS and approximate taxes; a missing setting
    // is left in g.erro.
    void impostos(NotaEmGeracao& g, const ItemEmGeracao& item, fiscal::Det& det);
    fiscal::Det itemSemProduto(NotaEmGeracao& g, const data::Row& linha, const QString& ncmConfig,
                               const QString& ncmPadrao, bool servico, qint64 liquido);

    bool buscadados(const QString& codigo, TDados_NCM& dados);
    QVariant config(const char* coluna) const;
    void leConfiguracao();

    data::Database& banco_;
    const platform::Relogio& relogio_;
    std::optional<data::Row> confignf_;
    std::optional<data::Row> produto_;  // the current `produtos` row
    QString ufLoja_;  // the shop's state: its columns of the NCM table
};

// The shop's text helpers, used here by name: the digits of a text, the
// GTIN check (EAN-8, UPC-A, EAN-13, GTIN-14 with a right check digit) and
// the CPF/CNPJ check digits.
using data::cnpjValido;
using data::cpfValido;
using data::somentenumeros;
using data::validagtin;

// A tax situation code as the comparisons expect it: one or two digits are
// zero-padded to three ("60" → "060"), anything else is kept ("0060").
QString codigoIcms(const QString& codigo);
// PIS/COFINS situation in two digits ("1" → "01", "001" → "01").
QString codigoPisCofins(const QString& codigo);

}  // namespace balcora::nfce
