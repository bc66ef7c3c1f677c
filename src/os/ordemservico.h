#pragma once
// Service orders at the counter: a new order opened from the register
// screen, the sale in progress moved into an order ("O - Lançar para OS"),
// an order released for closing loaded into the sale ("P - Carregar OS"),
// loose services sold ("Venda de serviços"), and the lists the order
// screens choose from (orders, objects, contacts, services, the combo
// boxes' entries).
//
// Orders are mostly kept by the back office; the terminal only opens them,
// adds lines and takes them into a sale. An order is open while its status
// is "O"; the sale that loaded it closes it when recorded (fechacupom).
//
// Qt Core and Sql only. Thread: the databases' owner (user-interface thread).

#include <QDate>
#include <QString>
#include <array>
#include <optional>

#include "data/database.h"
#include "data/prompt.h"
#include "data/statementbatch.h"
#include "platform/ambiente.h"

namespace balcora::os {

// ----- combo boxes -----
// Each entry of the register's combo boxes (situations, order types, object
// types) reads as its code zero-padded to three digits, a blank and the
// description ("007 ASSISTENCIA"). The code is read back as the number
// before the first blank, so codes of four digits and more work too.
QString textoCombo(int codigo, const QString& descricao);
int codigoCombo(const QString& texto);

enum class Lista { Situacoes, TiposOS, TiposObjeto };
// The entries of one list, in code order.
QStringList entradasCombo(data::Database& banco, Lista lista);

// ----- the order register -----
struct NovaOS {
    QDate data;
    int tipoobjeto = 0;  // `id.codigo`; 0: none chosen
    std::array<QString, 5> id;
    int codigo = 0;  // the customer; 0: none
    int situacao = 0;  // 0: the first situation
    int tipoos = 0;    // `chklst.codigo`; 0: none chosen
    std::array<QString, 3> idcl;
    int funcion = 0;  // responsible employee; 0: none
    QString nomecontato, fonecontato, emailcontato;
    QString obs;
};

// The text the order search looks into: the customer's CPF/CNPJ, IE, name
// and e-mail, the object's identifiers, the type's identifiers and the note,
// separated by blanks.
QString textoDados(data::Database& banco, const NovaOS& os);

// "&Salvar" of the register: a new open order with its checklist, and its
// object stored for the customer, all in one transaction. The number is
// drawn first. Without object types or order types the operator is told
// ("... ! Acesse utilitários." and "A Ordem de Serviço não foi salva !")
// and nothing is written: returns 0. Otherwise the order's number.
// Raises DatabaseError when the database fails (nothing written).
int salvaOS(data::Database& banco, data::OperatorPrompt& prompt, const NovaOS& os);

// ----- the order search -----
// The orders an opener may choose from.
enum class FiltroOS {
    Todas,       // the register's default: status_baixar < 100
    ParaFechar,  // "P - Carregar OS": released for closing (status_baixar = 1)
    NaoLiberadas // "O" and "Q": not released for closing (status_baixar <> 1)
};

// Open orders (status "O") of `filtro` in number order, with "codigo" the
// order's number, the customer's name ("nome_cliente") and the responsible
// employee's ("nome_funcion"). A search text narrows them to those whose
// `dados` holds every typed word as a word prefix.
data::Rows ordens(data::Database& banco, FiltroOS filtro, const QString& texto);

// ----- moving the sale into an order -----
// The order's money totals recomputed from its lines and advances, as
// statements for a batch; the update must find the order still open.
void recalculaTotais(data::StatementBatch& lote, int numero);

// "O - Lançar para OS": every product line (`tipo` 0) of the local sale
// becomes a part (`os1`), every service line (`tipo` 9) a labour line
// (`os2`), then the order's totals are recomputed; one transaction, which
// fails whole (UnexpectedRowCount) when the order is no longer open. Only
// after the commit is the local sale emptied (`venda`, `venda1`).
// `funcionario`: the sale's seller, or its attendant when there is none.
void lancaParaOS(data::Database& banco, data::Database& dblocal, int numero, int funcionario);

// ----- loading an order into the sale -----
struct OSCarregada {
    int numero = 0;
    int cliente = 0;
    QString nomeCliente;
    int funcion = 0;  // responsible employee: the sale's seller
    QString nomeFuncion;
    bool pagamentos = false;  // the order brought payment lines
};

// "P - Carregar OS": the open order `numero` appended to the local sale
// (parts as product lines, labour as service lines, expenses as expense
// lines, all marked with the order) and its payment plan put in place of
// the local payment lines, in one local transaction. Nothing when the
// order is not open. `atendente`: the sale screen's attendant (expenses).
std::optional<OSCarregada> carregaOS(data::Database& banco, data::Database& dblocal, int numero,
                                     int atendente, const QString& nomeAtendente);

// The order whose lines are in the local sale; −1 for none.
int osDaVenda(data::Database& dblocal);

// ----- service sale -----
struct ServicoVendido {
    int codigo = 0;
    QString descricao;
    double valor = 0;
    int atendente = 0;
    QString nomeAtendente;
    int funcionario = 0;  // who does the service: the line's seller
    QString nomeFuncionario;
};
// A service of `servicos` by code; nothing when there is none.
std::optional<data::Row> servico(data::Database& banco, int codigo);
// Appends the service as a line of the local sale (`tipo` 9).
void vendeServico(data::Database& dblocal, const ServicoVendido& s);

// ----- the register's searches -----
// Objects whose first identifier contains `id1` (all when empty).
data::Rows objetosPorId1(data::Database& banco, const QString& id1);
// Objects with every typed word as a word prefix in one of their first five
// identifiers.
data::Rows objetosPorTexto(data::Database& banco, const QString& texto);
// The orders of an object (by its first identifier) with their customers.
data::Rows ordensDoObjeto(data::Database& banco, const QString& id1);
// The contacts of customer `cliente` (every contact when nullopt) by name;
// with a search text only those whose name or description holds the typed
// words, and never another customer's.
data::Rows contatos(data::Database& banco, std::optional<int> cliente, const QString& texto);

}  // namespace balcora::os

#include "busca/pesquisa.h"

namespace balcora::os {
// "Pesquisa em Serviços": `servicos` by description or group; the typed
// words are searched as word prefixes in the description, group or
// subgroup.
busca::Consulta consultaServicos();
}  // namespace balcora::os

namespace balcora::os {
// The customer whose CPF/CNPJ is `documento` (typed with or without its
// punctuation); nothing when none is registered.
std::optional<data::Row> clientePorDocumento(data::Database& banco, const QString& documento);
// The captions of the five identifiers of object type `tipo` ("* * *" when
// empty), and of the three identifiers of order type `tipoos`.
std::array<QString, 5> legendasObjeto(data::Database& banco, int tipo);
std::array<QString, 3> legendasTipoOS(data::Database& banco, int tipoos);
}  // namespace balcora::os
