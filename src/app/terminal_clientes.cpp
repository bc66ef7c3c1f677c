// The customer register as the running terminal opens it: from the
// customer search ("INS - Novo", "F2 - Alterar", "F3 - Historico"), with
// the back office behind it (the customer's note file, PART, CADPART, CEP);
// the CEP search of the sale-data dialog; one product's sales to the sale's
// customer from the sale screen.

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFontDatabase>
#include <QPlainTextEdit>
#include <QVBoxLayout>

#include "app/terminal.h"
#include "closing/ui/tfrmlistacadastro.h"
#include "customers/historico.h"
#include "customers/ui/listasclientes.h"
#include "customers/ui/tfrmcadcli.h"
#include "sale/ui/tfrmfuncionarios.h"

namespace balcora::app {

// Builds the customer search's three hooks. "novo" and "altera" share one register opener, and
// "historico" goes to historicoCliente.
sale::GanchosBuscaCli Terminal::ganchosBuscaCli() {
    sale::GanchosBuscaCli g;
    // telasCadastro() is called again at each opening, so every register gets fresh hooks. The
    // active modal dialog (normally the customer search) is the parent, so the register opens
    // above it.
    const auto cadastro = [this](int codigo) {
        Tdm& dm = inicio_->tdm();
        return customers::Tfrmcadcli::abre(dm.banco(), *prompt_, inicio_->operador(), ambiente_, telasCadastro(),
                                           codigo, QApplication::activeModalWidget());
    };
    // Code 0 opens the register empty, for a new customer, and whatever Tfrmcadcli::abre returns
    // is handed back to the search.
    g.novo = [cadastro] { return cadastro(0); };
    // For an alteration the register's result is dropped, so the search gets nothing back.
    g.altera = [cadastro](int codigo) { cadastro(codigo); };
    g.historico = [this](int codigo) { historicoCliente(codigo); };
    return g;
}

// Every back-office hook asks inicio_->retaguarda() for the link at the moment it runs, rather
// than keeping one link from when the hooks were built.
customers::TelasCadastro Terminal::telasCadastro() {
    customers::TelasCadastro t;
    // The "documentos" folder is worked out once, here, and captured by value, so the note-saving
    // hook keeps this path for as long as the register lives.
    const QString documentos = QDir(inicio_->pastadados()).filePath(QStringLiteral("documentos"));
    t.ligacao.lenota = notasCliente_;
    t.ligacao.gravanota = [this, documentos](const QString& arquivo, const QString& texto) {
        return inicio_->retaguarda().enviaarquivo(texto, documentos, arquivo);
    };
    // The participant lookup fills `c` in place from the typed digits and returns the back
    // office's answer unchanged.
    t.ligacao.consultaparticipante = [this](const QString& digitos, link::TCadastro_cliente& c) {
        return inicio_->retaguarda().consultaparticipante(digitos, c);
    };
    t.ligacao.cadastraparticipante = [this](const link::TCadastro_cliente& c) {
        inicio_->retaguarda().cadastraparticipante(c);
    };
    t.consultacep = [this](const QString& cep, const QString& uf) {
        return inicio_->retaguarda().consultacep(cep, uf);
    };
    // The city chooser opens on the text already typed, over the active modal dialog.
    t.cidades = [this](const QString& cidade) {
        return customers::Tfrmbuscacidades::escolhe(inicio_->tdm().banco(), *prompt_, cidade,
                                                    QApplication::activeModalWidget());
    };
    t.servicos = [this] {
        return closing::Tfrmlistacadastro::servico(inicio_->tdm().banco(), QApplication::activeModalWidget());
    };
    t.funcionarios = [this] { return buscaFuncionario(); };
    // Adds the "Imagens" page hooks (capture, download, viewer, export) to this same set before it
    // is returned.
    ligaImagensCliente(t);
    return t;
}

// The dialog gets the starting CEP and UF plus a lookup it can call again with other values, since
// the lambda queries with its own arguments and not the captured ones.
std::optional<link::TEndereco> Terminal::buscaCep(const QString& cep, const QString& uf) {
    return customers::Tfrmbuscacep::escolhe(
        *prompt_, [this](const QString& c, const QString& u) { return inicio_->retaguarda().consultacep(c, u); },
        cep, uf, QApplication::activeModalWidget());
}

// "F3 - Historico": the customer's purchase history, previewed.
void Terminal::historicoCliente(int codigo) {
    // The name only feeds the window title. For code 12 the title reads "HISTÓRICO DE CLIENTE - 12
    // " followed by the trimmed name.
    data::Database& banco = inicio_->tdm().banco();
    const QString nome = banco.scalar("SELECT nome FROM cliente WHERE codigo = ?", {codigo}).toString().trimmed();
    const QStringList linhas = customers::historicocliente(banco, codigo, ambiente_.hoje());
    QDialog d(QApplication::activeModalWidget());
    d.setObjectName("frmhistoricocli");
    d.setWindowTitle(QStringLiteral("HISTÓRICO DE CLIENTE - ") + QString::number(codigo) + u' ' + nome);
    d.resize(900, 600);
    // The layout and the text box are parented to the dialog, which lives on the stack, so both
    // are destroyed when this method returns.
    auto* l = new QVBoxLayout(&d);
    auto* texto = new QPlainTextEdit(&d);
    texto->setObjectName("memohistorico");
    texto->setReadOnly(true);
    // A fixed-width font with no wrapping keeps each history line on one row, with its characters
    // in step from line to line.
    texto->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    texto->setLineWrapMode(QPlainTextEdit::NoWrap);
    texto->setPlainText(linhas.join(u'\n'));
    l->addWidget(texto);
    d.exec();
}

void Terminal::historicoProdutoCliente(int produto) {
    // Opens on the sale's current customer. The buscaCliente hook lets the screen switch to
    // another customer from there.
    customers::Tfrmhistprodcli tela(inicio_->tdm().banco(), *prompt_, produto, venda_->Venda_Codigo_Cliente,
                                    ambiente_.hoje(), [this] { return buscaCliente(); },
                                    QApplication::activeModalWidget());
    tela.exec();
}

}  // namespace balcora::app
