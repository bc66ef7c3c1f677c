#pragma once
// The service orders' list screens, each a ui::TelaLista:
// - Tfrmbuscaos "Ordens de Serviço": the open orders an opener may take;
//   typing searches the orders' `dados`; Ins opens a new order (not when
//   opened to close one) and chooses it once saved.
// - Tfrmbuscaserv "Pesquisa em Serviços": the services by description or
//   group, typed words searched in description, group and subgroup.
// - Tfrmbuscaobjeto "Objetos para manutenção": objects by their
//   identifiers, with the orders of the current object.
// - Tfrmbuscacontatos "Contatos": a customer's contacts.
//
// User-interface thread; created for one use.

#include <QLabel>
#include <functional>

#include "busca/pesquisa.h"
#include "os/ordemservico.h"
#include "ui/telalista.h"

namespace balcora::os::ui {

class Tfrmbuscaos : public balcora::ui::TelaLista {
    Q_OBJECT
public:
    // `fechamento_os`: opened to close an order ("INS - Novo" hidden).
    // `novaOS`: the register of a new order; its number, 0 when not saved.
    Tfrmbuscaos(data::Database& banco, data::OperatorPrompt& prompt, const QString& pastaTrabalho,
                FiltroOS filtro_os, bool fechamento_os, std::function<int()> novaOS, QWidget* parent = nullptr);
    // The order chosen; 0 after "ESC  - Voltar".
    int ordem() const { return escolhido(); }
    // The register saved an order while the search was open.
    bool criou_nova_os() const { return criou_; }

private:
    void digita(const QString& texto);
    data::Database& banco_;
    FiltroOS filtro_;
    QString texto_;
    QLabel* edtbusca_;
    bool criou_ = false;
};

class Tfrmbuscaserv : public balcora::ui::TelaLista {
    Q_OBJECT
public:
    Tfrmbuscaserv(data::Database& banco, data::OperatorPrompt& prompt, const QString& pastaTrabalho,
                  QWidget* parent = nullptr);
    // The service chosen; 0 after "ESC - Voltar".
    static int escolhe(data::Database& banco, data::OperatorPrompt& prompt, const QString& pastaTrabalho,
                       QWidget* parent);

private:
    busca::Pesquisa pesquisa_;
};

class Tfrmbuscaobjeto : public balcora::ui::TelaLista {
    Q_OBJECT
public:
    // `objetos`: the objects the register's lookup found.
    Tfrmbuscaobjeto(data::Database& banco, data::OperatorPrompt& prompt, const QString& pastaTrabalho,
                    data::Rows objetos, QWidget* parent = nullptr);
    QString textoProcura() const { return texto_; }

private:
    void digita(const QString& texto);
    void mostraOrdens();
    data::Database& banco_;
    QString texto_;
    QLabel* edtbusca_;
    busca::TabelaLinhas* ordens_;
};

class Tfrmbuscacontatos : public balcora::ui::TelaLista {
    Q_OBJECT
public:
    // `cliente`: whose contacts are listed (nullopt: every contact).
    Tfrmbuscacontatos(data::Database& banco, data::OperatorPrompt& prompt, std::optional<int> cliente,
                      QWidget* parent = nullptr);

private:
    void digita(const QString& texto);
    data::Database& banco_;
    std::optional<int> cliente_;
    QString texto_;
    QLabel* edtbusca_;
};

}  // namespace balcora::os::ui
