#pragma once
// The customer search ("Pesquisa no Cadastro de Clientes"), opened by every
// screen that needs a customer: the search text "Procurar por (F12 - Limpar
// )", the ordering "Ordenação", the customer grid and, under it, the
// current customer's data.
//
// Keyboard first. In the grid every printable key goes, upper-cased, to the
// end of the search text, Backspace takes its last character off and F12
// empties it; each change locates or filters (PesquisaClientes::busca).
// F7, F8, F9 order by code, name, CPF / CNPJ. Enter or a double click shows
// the customer notice (alertacliente) and chooses; Esc leaves with nothing
// chosen. Insert ("INS - Novo") and F2 ("F2 - Alterar") need access 200 and
// hand over to the register screen; F3 the purchase history; F10 the filter
// dialog (Tfrmfiltro); F11 removes every filter.
//
// The grid's layout lives in "gridbuscacliwq.cnf" of the working folder:
// loaded when the screen opens, saved when it closes. A database that
// fails while the screen is open is told to the operator and the screen
// stays; abre() raises DatabaseError.
//
// Created for one use: abre(), exec(), then escolhido() (0: nothing).
// Thread: user-interface thread only.
// REQUIRES: the Database, the prompt and the operator outlive the screen.

#include <functional>

#include "data/acesso.h"
#include "sale/cliente.h"
#include "sale/pesquisaclientes.h"
#include "ui/telalista.h"

class QLineEdit;

namespace balcora::sale {

// What the search hands to other screens; an empty member does nothing.
struct GanchosBuscaCli {
    std::function<int()> novo;                // register a new customer; its code, 0 for none
    std::function<void(int codigo)> altera;   // edit the customer
    std::function<void(int codigo)> historico;  // "F3 - Historico"
    std::function<void(const QString& endereco)> navega;  // open a web page (default: the system's browser)
};

struct ConfiguracaoBuscaCli {
    QString pastatrabalho;  // where the layout file is
    LeArquivo lenotas = {};  // the customer's note for the notice
    GanchosBuscaCli ganchos = {};
};

class Tfrmbuscacli : public ui::TelaLista {
    Q_OBJECT
  public:
    Tfrmbuscacli(data::Database& banco, data::OperatorPrompt& prompt, data::Operador& operador,
                 ConfiguracaoBuscaCli configuracao, QWidget* parent = nullptr);

    // The customers of `filtro` (all when empty) by name, on
    // `codigo_cliente_selecionado` (customer 1 when below 1).
    void abre(const FiltroProdutos& filtro, int codigo_cliente_selecionado);

  private:
    int novo(int atual);
    int altera(int codigo);
    void filtragem();
    void pagina();
    void recusa(const QString& mensagem, const QString& detalhe = QStringLiteral("* * *"));

    data::Database& banco_;
    data::OperatorPrompt& prompt_;
    data::Operador& operador_;
    ConfiguracaoBuscaCli cfg_;
    PesquisaClientes logica_;
    QList<QPair<QString, QLineEdit*>> detalhes_;  // field shown, and its box
};

// The customer search as the sale logic asks for it.
class TelasClienteQt : public TelasCliente {
  public:
    TelasClienteQt(data::Database& banco, data::OperatorPrompt& prompt, data::Operador& operador,
                   ConfiguracaoBuscaCli configuracao, QWidget* parent)
        : banco_(banco), prompt_(prompt), operador_(operador), cfg_(std::move(configuracao)),
          parent_(parent) {}
    int buscacliente(int atual) override;

  private:
    data::Database& banco_;
    data::OperatorPrompt& prompt_;
    data::Operador& operador_;
    ConfiguracaoBuscaCli cfg_;
    QWidget* parent_;
};

}  // namespace balcora::sale
