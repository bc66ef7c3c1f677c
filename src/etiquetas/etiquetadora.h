#pragma once
// The label screen's rules ("Configuração da etiquetadora") without its
// widgets, and the label job itself:
//
// - the model list ("07 DESCRIÇÃO": the code's last two digits), the
//   printer and the model chosen last time (configetq.xml), the starting
//   quantity (the product's stock with its fraction cut, at least 1);
// - "&Imprimir etiqueta(s)": the settings saved, the model at the chosen
//   position, `copias` labels of the product;
// - "&Imprimir 1 etiqueta p/produto todo cadastro": the same settings, a
//   question, then one label (one job) per product of the search screen's
//   rows, in its order;
// - "Imprimir etiquetas gráficas": the rows of the A4 label sheet;
// - imprimeetiqueta: "etq.txt" of the working folder deleted, the job
//   written there (script or printer language), then sent raw to the label
//   printer (enviaimpressora).
//
// Qt Core and Sql only. Thread: user-interface thread.
// REQUIRES: everything handed in outlives the object.

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

#include "busca/filtro.h"
#include "data/database.h"
#include "data/prompt.h"
#include "etiquetas/configetq.h"
#include "etiquetas/etiqueta.h"
#include "platform/ambiente.h"
#include "printing/saida.h"

namespace balcora::etiquetas {

// The products the search screen shows: its filter (empty: all) and the
// column it is ordered by.
struct ProdutosDaBusca {
    busca::Filtro filtro;
    QString ordem = QStringLiteral("codigo");
};

// Calls `cada` with every product of `busca` (`codigo`, `barra`,
// `descricao`, `venda`), in its order (a page at a
// time, never the whole catalogue at once), until it returns false.
void percorreProdutos(data::Database& banco, const ProdutosDaBusca& busca,
                      const std::function<bool(const data::Row& produto)>& cada);

// The starting quantity of the label screen for a stock of `qtde`.
QString quantidadeInicial(double qtde);

// Sends `arquivo` unchanged, as one raw job named "CADASTROS - Documento",
// to the label printer of the working folder's "configetq.xml". A printer
// the system does not know (or none named) gives "Impressora não
// encontrada"; the file stays. False when nothing was printed.
bool enviaimpressora(platform::Ambiente& ambiente, data::OperatorPrompt& prompt, printing::SaidaImpressora& saida,
                     const QString& pastaTrabalho, const QString& arquivo);

// One label of the A4 sheet.
struct EtiquetaGrafica {
    QString barra, descricao, preco;
};

struct AmbienteEtiquetas {
    data::Database& banco;
    data::OperatorPrompt& prompt;
    platform::Ambiente& ambiente;
    printing::SaidaImpressora& saida;
    QString pastaTrabalho;
    int cliente = 0;  // the customer whose fields a label may show (0: none)
};

class Etiquetadora {
  public:
    // The label screen for product `produto`, with the products of the
    // search screen `busca`.
    Etiquetadora(AmbienteEtiquetas ambiente, int produto, ProdutosDaBusca busca);

    // What the screen shows when it opens.
    const data::Row* produto() const { return produto_ ? &*produto_ : nullptr; }
    const QStringList& lista() const { return lista_; }
    int selecionado() const { return selecionado_; }  // −1: the list is empty
    const QString& impressora() const { return config_.etq_impressora_porta; }
    const QString& quantidade() const { return quantidade_; }

    // "&Imprimir etiqueta(s)": true when the screen closes.
    bool imprime(int posicao, const QString& impressora, const QString& quantidade);
    // "&Imprimir 1 etiqueta p/produto todo cadastro": true when the screen
    // closes (false: the operator said no).
    bool imprimeTodoCadastro(int posicao, const QString& impressora);
    // "Imprimir etiquetas gráficas": the sheet's rows.
    std::vector<EtiquetaGrafica> etiquetasGraficas();

    // The job of one label of model `modelo` for product `produto`,
    // `copias` copies, written to "etq.txt" and sent. False when nothing
    // reached the printer (the operator was told why).
    bool imprimeetiqueta(const ModeloEtiqueta& modelo, int produto, int copias);
    bool enviaimpressora(const QString& arquivo) {
        return etiquetas::enviaimpressora(amb_.ambiente, amb_.prompt, amb_.saida, amb_.pastaTrabalho, arquivo);
    }

    QString arquivoEtq() const;

  private:
    // Saves the settings and gives the model at `posicao` (0-based) of the
    // stored order, read again; nullopt when there is none there.
    std::optional<ModeloEtiqueta> salvaEModelo(int posicao, const QString& impressora);

    AmbienteEtiquetas amb_;
    ProdutosDaBusca busca_;
    int codigo_ = 0;
    std::optional<data::Row> produto_;
    ConfigEtq config_;
    QStringList lista_;
    int selecionado_ = -1;
    QString quantidade_;
};

}  // namespace balcora::etiquetas
