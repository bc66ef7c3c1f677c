#pragma once
// The text documents of a recorded sale and of the operations around it,
// as lines for `imprimetexto` (command characters included, see
// comandos.h). Each builder gives the documents to print in order, with
// whether each is framed by the shop's header.

#include <QDate>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

#include "printing/modelo.h"
#include "printing/registros.h"
#include "printing/vendagravada.h"

namespace balcora::link {
class Retaguarda;
}

namespace balcora::printing {

struct Documento {
    QStringList linhas;
    bool cabecalho = true;
    bool operator==(const Documento&) const = default;
};
using Documentos = std::vector<Documento>;

// What the receipts take from the terminal's settings and files.
struct OpcoesComprovante {
    bool codigoDeBarras = false;  // WQ_Imprimir_Codigo_de_Barra_Comprovante
    QString idpdv[4];             // captions of the identification fields (path)
    QStringList termo;            // lines of "termo.txt"; empty: no commitment term
};

// The sale receipt; a second copy when a payment's form asks for it.
Documentos cupom40(const VendaGravada& v, const ModeloImpressora& m, const OpcoesComprovante& o);
// The sale receipt with net prices only.
Documentos cupom40_sem_desconto(const VendaGravada& v, const ModeloImpressora& m,
                                const OpcoesComprovante& o);
// The instalment booklet: one stub per instalment (payments of kind 1).
Documentos carne40(const VendaGravada& v, const ModeloImpressora& m, const OpcoesComprovante& o);
// The pick-up ticket: a stub without the header, then the ticket with it.
Documentos imprime_vale_retirada_40(const VendaGravada& v, const ModeloImpressora& m);

// A purchase voucher given to a customer.
struct ValeCompras {
    QString terminal;
    int codigo = 0;
    QString nome, endereco, cidade, uf, cnpj, ie;
    QDate data;
    QString numero;  // voucher number (13 digits)
    double valor = 0;
};
Documentos valecompras40(const ValeCompras& vale, const ModeloImpressora& m);

// The payment receipt of a receivable title, 40 columns whatever the model.
Documentos comprovantepagamento40(const TituloPago& titulo, const ModeloImpressora& m);
// The receipt of goods a customer brought back.
Documentos devolucao40(const DevolucaoGravada& d, const ModeloImpressora& m);
// The delivery guide of a sale: the customer, the delivery address and the
// items scheduled for delivery, with room for the receiver's signature.
Documentos guiaentrega40(const VendaGravada& v, const ModeloImpressora& m);

// Lines of the commitment term file `arquivo` (empty when it is missing).
QStringList lertermo(const QString& arquivo);
// A term's text as lines (CR LF or LF), without the blank lines at the end.
QStringList linhasdotermo(const QString& texto);

// The text of file `arquivo` in folder `pasta` of the back office's data
// folder; empty when it is missing or did not come.
using LeTexto = std::function<QString(const QString& pasta, const QString& arquivo)>;
// The commitment term: "termo.txt" of the folder "documentos" under the
// data folder `pastadados`, read through `le`.
QStringList carregatermo(const LeTexto& le, const QString& pastadados);
// The same through the back-office link: the file service's RECTXT when
// the shop database is remote, the folder itself when it is local.
QStringList carregatermo(link::Retaguarda& retaguarda, const QString& pastadados);

}  // namespace balcora::printing
