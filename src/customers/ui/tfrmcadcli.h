#pragma once
// The customer register screen ("Cadastro de Cliente / Fornecedor",
// heading "Edição de cadastro de Cliente / Fornecedor"): a new customer
// (focus on "Procurar CNPJ / CPF") or the edit of a recorded one (focus on
// the name). Enter and Down go to the next field, Up to the previous, Esc
// leaves without saving; F2, F3, F5, F6, F7 and Ctrl+A toggle the credit
// limit, the credit block, customer, supplier, the service fee and the
// notice. Leaving "CPF/CNPJ" and "RG/Insc.Estadual" checks them; Enter in
// "CEP" asks the back office for the address, in "Cidade" looks the city up
// (the city list when it is there more than once); Enter in the service and
// representative codes looks them up ("0" opens their list). "&Salvar"
// records through CadastroCliente: a new customer then stays on the screen
// with its code and its contacts page; an edit closes.
//
// The "Contatos" page lists, adds ("INS - Novo"), edits ("ENTER - Alterar")
// and deletes ("DEL - Apagar", access 100) the customer's contacts.
//
// Created for one use. Thread: user-interface thread only.
// REQUIRES: the database, the prompt and the operator outlive the screen.

#include <QDialog>
#include <functional>
#include <optional>

#include "customers/cadastrocliente.h"
#include "data/acesso.h"
#include "ui/mapateclas.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QTabWidget;
class QTableWidget;

namespace balcora::customers {

// The other screens and services the register opens.
struct TelasCadastro {
    LigacaoCadastro ligacao;
    // CEP: the address of a CEP (with the UF typed), `definido` false for none.
    std::function<link::TEndereco(const QString& cep, const QString& uf)> consultacep;
    // The city list, filtered on one name (empty: all); city and UF chosen.
    std::function<std::optional<std::pair<QString, QString>>(const QString& cidade)> cidades;
    // "Pesquisa em Serviços" and the employees' list: the code chosen, 0 for none.
    std::function<int()> servicos;
    std::function<int()> funcionarios;
    // The "Imagens" page (the customer's pictures): made once for the
    // screen, then told the customer it shows. Unset: no such page.
    std::function<QWidget*(QWidget* pai)> paginaImagens;
    std::function<void(QWidget* pagina, int codigo)> mostraImagens;
};

class Tfrmcadcli : public QDialog {
    Q_OBJECT
  public:
    // `codigo` 0: a new customer; otherwise the customer to edit.
    Tfrmcadcli(data::Database& banco, data::OperatorPrompt& prompt, data::Operador& operador,
               const platform::Relogio& relogio, TelasCadastro telas, int codigo, QWidget* parent = nullptr);

    // The customer recorded (0 when nothing was saved).
    int gravado() const { return gravado_; }

    // Opens the screen; the code recorded, 0 when nothing was.
    static int abre(data::Database& banco, data::OperatorPrompt& prompt, data::Operador& operador,
                    const platform::Relogio& relogio, TelasCadastro telas, int codigo, QWidget* parent);

    QLineEdit* campo(const char* nome) const;

  protected:
    bool eventFilter(QObject* obj, QEvent* e) override;

  private:
    QLineEdit* novoCampo(const char* nome, int largura, bool minusculas = false);
    void mostra(const FichaCliente& f);
    FichaCliente leCampos() const;
    void saiDe(QLineEdit* e);
    void procuraDocumento();
    void consultaCep();
    void procuraCidade(bool lista);
    void procuraServico();
    void procuraRepresentante();
    void salva();
    void proximo(QObject* de, bool frente);
    void avisa(const QString& mensagem);
    // Contacts.
    void carregaContatos();
    void editaContato(bool novo);
    void salvaContato();
    void apagaContato();

    data::Database& banco_;
    data::OperatorPrompt& prompt_;
    data::Operador& operador_;
    const platform::Relogio& relogio_;
    TelasCadastro telas_;
    CadastroCliente cadastro_;
    FichaCliente ficha_;  // what the screen edits (the hidden fields included)
    ui::MapaTeclas teclas_;
    QList<QLineEdit*> ordem_;  // the fields in screen order
    QLineEdit *edtcodigo_, *edtid_, *edtprocura_, *edtservdesc_, *edtservvalor_, *edtrepnome_;
    QCheckBox *cblimitar_, *cbbloqueio_, *cbcliente_, *cbfornecedor_, *cbalerta_, *cbtaxa_;
    QPlainTextEdit* memoobs_;
    QTabWidget* paginas_;
    QWidget* imagens_ = nullptr;  // the "Imagens" page, when the terminal gives one
    QTableWidget* gridcontatos_;
    QWidget* edicaoContato_;
    QLineEdit *edtcontatonome_, *edtcontatodescricao_, *edtcontatofone_, *edtcontatoemail_;
    int contatoEditado_ = -1;  // row id of the contact being edited, -1: new
    bool checando_ = false;
    int gravado_ = 0;
};

}  // namespace balcora::customers
