/*
 * Builds the order module's four pick lists on ui::TelaLista, each described through a
 * DeclaracaoLista handed to declara(). Three keep the typed search text in `texto_` and show it in
 * a read-only label: ligaProcura routes grid keystrokes to each screen's digita, which narrows the
 * rows and puts the grid back on its first row. The service list instead uses a busca::Pesquisa
 * with F7/F8 orderings. The object list also keeps a second grid showing the orders of whichever
 * object is current, refreshed every time the current row moves.
 */
#include "os/ui/buscas.h"

#include <QDir>
#include <QKeyEvent>

#include "ui/grade.h"

namespace balcora::os::ui {

namespace {

QLabel* titulo(const QString& texto, QWidget* pai) {
    auto* l = new QLabel(texto, pai);
    l->setObjectName("lbtitulo");
    l->setStyleSheet("font-size: 18px; font-weight: bold;");
    return l;
}

// The search text sits in a framed label rather than an editor: the text is typed over the grid
// and only shown here, so keys never leave the grid.
QLabel* rotuloBusca(QWidget* pai) {
    auto* l = new QLabel(pai);
    l->setObjectName("edtbusca");
    l->setFrameShape(QFrame::StyledPanel);
    l->setMinimumWidth(260);
    return l;
}

// A character typed in the grid that goes to the search text (upper case;
// the double quote is swallowed); empty for any other key.
QString digitado(const QKeyEvent& e) {
    // Ctrl and Alt combinations are left for shortcuts and commands, so they never reach the
    // search text.
    if (e.modifiers() & (Qt::ControlModifier | Qt::AltModifier)) return {};
    const QString t = e.text();
    // Only one printable character counts: control characters (below 32) and Delete give nothing,
    // so Enter, Esc and arrow keys keep their usual roles.
    if (t.size() != 1 || t.at(0).unicode() < 32 || t.at(0) == QChar(0x7F)) return {};
    // The double quote is returned unchanged, not empty, so the grid still treats it as handled
    // and consumes it; ligaProcura then leaves it out of the text.
    if (t == "\"") return QStringLiteral("\"");
    return t.toUpper();
}

// The search text typed over the grid: letters add to it (the double
// quote is swallowed), Backspace takes the last one off.
void ligaProcura(balcora::ui::DeclaracaoLista& d, std::function<QString()> texto,
                 std::function<void(const QString&)> digita) {
    // Backspace on an empty text still calls `digita` with an empty string, so the list is run
    // again with no filter.
    d.teclas.liga(Qt::Key_Backspace, [texto, digita](QObject*) {
        const QString t = texto();
        digita(t.chopped(t.isEmpty() ? 0 : 1));
    });
    d.outraTecla = [texto, digita](const QKeyEvent& e) {
        const QString t = digitado(e);
        // Returning false leaves the key to the grid's own handling; true means it was taken as
        // search input.
        if (t.isEmpty()) return false;
        // Letters are upper-cased by `digitado`, so typing "ab" after "X" gives "XAB".
        if (t != "\"") digita(texto() + t);
        return true;
    };
}

// The grid on the first row when it has one.
void primeiraLinha(balcora::ui::TelaLista& t) {
    // With no rows nothing is selected, and `linhaAtual` (used by the object list) then yields
    // null.
    if (t.modelo()->rowCount() > 0) t.grade()->setCurrentIndex(t.modelo()->index(0, 0));
}

}  // namespace

// ----- Tfrmbuscaos -----

Tfrmbuscaos::Tfrmbuscaos(data::Database& banco, data::OperatorPrompt& prompt, const QString& pastaTrabalho,
                         FiltroOS filtro_os, bool fechamento_os, std::function<int()> novaOS, QWidget* parent)
    : TelaLista(&prompt, parent), banco_(banco), filtro_(filtro_os) {
    edtbusca_ = rotuloBusca(this);
    balcora::ui::DeclaracaoLista d;
    d.nome = "frmbuscaos";
    d.titulo = QStringLiteral("Ordens de Serviço");
    d.tamanho = {900, 520};
    d.grade = "dbgrid";
    d.colunas = {{"numero", "OS Nro.", busca::Formato::Inteiro},
                 {"data", "Data", busca::Formato::Data},
                 {"cliente", "Codigo", busca::Formato::Inteiro},
                 {"nome_cliente", "Nome do Cliente / Razão Social"},
                 {"id1", "Identificador 1"},
                 {"id2", "Identificador 2"},
                 {"nomecontato", "Contato"},
                 {"nome_funcion", "Responsável"},
                 {"total", "Total R$", busca::Formato::Valor2d},
                 {"vl_recebido", "Recebido R$", busca::Formato::Valor2d},
                 {"vl_saldo", "Saldo R$", busca::Formato::Valor2d}};
    // The list opens unfiltered; an empty search text here means no narrowing.
    d.linhas = ordens(banco_, filtro_, {});
    d.layout = QDir(pastaTrabalho).filePath("gridbuscaoswq.cnf");
    d.falha = QStringLiteral("Não foi possível ler as ordens de serviço !");
    d.acima = {titulo(QStringLiteral("Ordens de Serviço"), this), new QLabel(QStringLiteral("Procurar por"), this),
               edtbusca_};
    // "INS - Novo" is offered only when the screen is not being used to close an order and a
    // register callback was given.
    if (!fechamento_os && novaOS) {
        d.comandos = {{"INS - Novo", "btnovo", Qt::Key_Insert, Qt::NoModifier, [this, novaOS] {
                           const int n = novaOS();
                           // The callback returns 0 when the register was cancelled or not saved;
                           // in that case the list stays open as it was.
                           if (n <= 0) return;
                           // The flag is set before the choice so the caller can tell afterwards
                           // that a new order was saved, even if the list is then left.
                           criou_ = true;
                           escolheCodigo(n);
                       }}};
    }
    ligaProcura(d, [this] { return texto_; }, [this](const QString& t) { digita(t); });
    declara(std::move(d));
    primeiraLinha(*this);
}

void Tfrmbuscaos::digita(const QString& texto) {
    texto_ = texto;
    edtbusca_->setText(texto_);
    // Each keystroke runs the query again against the database, using the pattern
    // busca::padraobusca builds from the whole text, not just the last letter.
    modelo()->setRows(ordens(banco_, filtro_, busca::padraobusca(texto_)));
    primeiraLinha(*this);
}

// ----- Tfrmbuscaserv -----

Tfrmbuscaserv::Tfrmbuscaserv(data::Database& banco, data::OperatorPrompt& prompt, const QString& pastaTrabalho,
                             QWidget* parent)
    : TelaLista(&prompt, parent), pesquisa_(banco, consultaServicos()) {
    balcora::ui::DeclaracaoLista d;
    d.nome = "frmbuscaserv";
    d.titulo = QStringLiteral("Pesquisa em Serviços");
    d.tamanho = {760, 480};
    d.grade = "dbgrid";
    d.pesquisa = &pesquisa_;
    d.legendaBusca = QStringLiteral("Procurar por (F12 - Limpar )");
    d.ordenacoes = {{"F7 - Descrição", "rbdescricao", Qt::Key_F7}, {"F8 - Grupo", "rbgrupo", Qt::Key_F8}};
    d.layout = QDir(pastaTrabalho).filePath("gridbuscaservf.cnf");
    d.falha = QStringLiteral("Não foi possível ler os serviços !");
    d.acima = {titulo(QStringLiteral("Pesquisa em Serviços"), this)};
    declara(std::move(d));
    // The search is opened once, with an empty text and both numeric arguments 0, before
    // `posiciona` places the grid, so the list starts filled.
    pesquisa_.abre({}, 0, 0);
    posiciona();
}

// Runs the list as a modal dialog and returns whatever `escolhido` holds after it closes; the
// header gives 0 when the operator leaves with Esc.
int Tfrmbuscaserv::escolhe(data::Database& banco, data::OperatorPrompt& prompt, const QString& pastaTrabalho,
                           QWidget* parent) {
    Tfrmbuscaserv t(banco, prompt, pastaTrabalho, parent);
    t.exec();
    return t.escolhido();
}

// ----- Tfrmbuscaobjeto -----

Tfrmbuscaobjeto::Tfrmbuscaobjeto(data::Database& banco, data::OperatorPrompt& prompt, const QString& pastaTrabalho,
                                 data::Rows objetos, QWidget* parent)
    : TelaLista(&prompt, parent), banco_(banco) {
    edtbusca_ = rotuloBusca(this);
    ordens_ = new busca::TabelaLinhas(
        {{"numero", "OS Nro.", busca::Formato::Inteiro},
         {"data", "Data", busca::Formato::Data},
         {"cliente", "Codigo", busca::Formato::Inteiro},
         {"cnpj", "CPF/CNPJ"},
         {"ie", "RG/Insc.Est."},
         {"nome", QStringLiteral("Nome do Cliente / Razão Social")},
         {"fantasia", "Apelido / Nome Fantasia"},
         {"cep", "CEP"},
         {"endereco", QStringLiteral("Endereço")},
         {"numero_endereco", "Nro."},
         {"complemento", "Complemento"},
         {"bairro", "Bairro"},
         {"idcidade", "Cod.Cidade", busca::Formato::Inteiro},
         {"cidade", "Cidade"},
         {"uf", "UF"},
         {"fone", "Telefone"},
         {"email", "Email"},
         {"nomecontato", "Contato"},
         {"fonecontato", "Fone de Contato"},
         {"emailcontato", "Email de Contato"},
         {"obs", QStringLiteral("Serviço Solicitado")},
         {"despesas", "Despesas R$", busca::Formato::Valor2d},
         {"mo", QStringLiteral("Serviços R$"), busca::Formato::Valor2d},
         {"pc", "Material R$", busca::Formato::Valor2d},
         {"total", "Total R$", busca::Formato::Valor2d},
         {"dtbaixa", "Dt.Encerramento", busca::Formato::Data},
         {"tipo_os", "Tipo de OS"},
         {"id1cl", "Identificador 1"},
         {"id2cl", "Identificador 2"},
         {"id3cl", "Identificador 3"}},
        this);
    // The orders grid gets no keyboard focus, so typed keys and commands always go to the objects
    // grid above it.
    QTableView* gradeOrdens = balcora::ui::criaGrade(ordens_, "dbgridos", false, this);
    gradeOrdens->setFocusPolicy(Qt::NoFocus);
    gradeOrdens->setMinimumHeight(150);

    balcora::ui::DeclaracaoLista d;
    d.nome = "frmbuscaobjeto";
    d.titulo = QStringLiteral("Objetos para manutenção");
    d.tamanho = {900, 560};
    d.grade = "dbgrid";
    QList<busca::Coluna> colunas = {{"tipo_descricao", "Tipo do Objeto"},
                                    {"id1", QStringLiteral("Descrição")},
                                    {"id2", "Identificador"}};
    // Identifiers 3 to 10 are captioned with their own column names, e.g. "id3"; the saved grid
    // layout can rename or hide them.
    for (int i = 3; i <= 10; ++i) colunas.append(busca::Coluna{QString("id%1").arg(i), QString("id%1").arg(i)});
    colunas.append(busca::Coluna{"cliente", "cliente", busca::Formato::Inteiro});
    colunas.append(busca::Coluna{"nome", "nome"});
    for (int i = 1; i <= 5; ++i) colunas.append(busca::Coluna{QString("descid%1").arg(i), QString("descid%1").arg(i)});
    d.colunas = colunas;
    // The rows come from the caller's lookup instead of a query, so the screen first shows exactly
    // what the register found.
    d.linhas = std::move(objetos);
    d.layout = QDir(pastaTrabalho).filePath("gridobjetoos.cnf");
    d.outrasGrades = {{gradeOrdens, QDir(pastaTrabalho).filePath("gridosobjetoos.cnf")}};
    d.falha = QStringLiteral("Não foi possível ler os objetos !");
    d.acima = {titulo(QStringLiteral("Objetos para Manutenção"), this), new QLabel(QStringLiteral("Procurar por"), this),
               edtbusca_};
    d.abaixo = {gradeOrdens};
    ligaProcura(d, [this] { return texto_; }, [this](const QString& t) { digita(t); });
    // Both the list's own move hook and the selection model's `currentChanged` refresh the orders
    // grid, and both run through `protege`, so a failed query does not escape the slot.
    d.aoMover = [this] { protege([this] { mostraOrdens(); }); };
    declara(std::move(d));
    primeiraLinha(*this);
    connect(grade()->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this] { protege([this] { mostraOrdens(); }); });
    // Fills the lower grid for the first row, since selecting that row may happen before the
    // connection above exists.
    mostraOrdens();
}

// An empty search text leaves the list as it is.
void Tfrmbuscaobjeto::digita(const QString& texto) {
    texto_ = texto;
    edtbusca_->setText(texto_);
    // An empty text does not query: after backspacing to nothing, the last narrowed list stays on
    // screen.
    if (texto_.isEmpty()) return;
    modelo()->setRows(objetosPorTexto(banco_, busca::padraobusca(texto_)));
    primeiraLinha(*this);
    mostraOrdens();
}

void Tfrmbuscaobjeto::mostraOrdens() {
    const data::Row* o = linhaAtual();
    // With no current row the lower grid is emptied rather than left showing another object's
    // orders.
    if (!o) {
        ordens_->limpa();
        return;
    }
    // Orders are matched by the object's first identifier, so objects sharing an `id1` show the
    // same orders.
    ordens_->setRows(ordensDoObjeto(banco_, o->value("id1").toString()));
}

// ----- Tfrmbuscacontatos -----

Tfrmbuscacontatos::Tfrmbuscacontatos(data::Database& banco, data::OperatorPrompt& prompt, std::optional<int> cliente,
                                     QWidget* parent)
    : TelaLista(&prompt, parent), banco_(banco), cliente_(cliente) {
    edtbusca_ = rotuloBusca(this);
    balcora::ui::DeclaracaoLista d;
    d.nome = "frmbuscacontatos";
    d.titulo = QStringLiteral("Contatos");
    d.tamanho = {700, 420};
    d.grade = "dbgrid";
    d.colunas = {{"nome", "Nome do Contato"},
                 {"descricao", QStringLiteral("Descrição do Contato")},
                 {"telefone", "Telefone"},
                 {"email", "Email"}};
    d.linhas = contatos(banco_, cliente_, {});
    d.falha = QStringLiteral("Não foi possível ler os contatos !");
    d.acima = {titulo(QStringLiteral("Pesquisa em contatos de Clientes / Fornecedores"), this),
               new QLabel(QStringLiteral("Procurar por (F12 - Limpar )"), this), edtbusca_};
    d.teclas.liga(Qt::Key_F12, [this](QObject*) { digita({}); });
    ligaProcura(d, [this] { return texto_; }, [this](const QString& t) { digita(t); });
    declara(std::move(d));
    primeiraLinha(*this);
}

// A contact whose name begins with the text becomes current; otherwise the
// list narrows to the customer's contacts that hold the typed words.
void Tfrmbuscacontatos::digita(const QString& texto) {
    texto_ = texto;
    edtbusca_->setText(texto_);
    // Clearing the text (F12 or Backspace to nothing) reloads every contact of the customer.
    if (texto_.isEmpty()) {
        modelo()->setRows(contatos(banco_, cliente_, {}));
        primeiraLinha(*this);
        return;
    }
    // First tries to jump within the rows already shown: with "JO" typed, a contact named "João"
    // upper-cases to "JOÃO" and becomes current, and the list is left as it is.
    for (int i = 0; i < modelo()->rowCount(); ++i)
        if (modelo()->rows().at(i).value("nome").toString().toUpper().startsWith(texto_)) {
            grade()->setCurrentIndex(modelo()->index(i, 0));
            return;
        }
    // With no name prefix match, the database is queried with the typed words, which can find
    // contacts through their description too.
    modelo()->setRows(contatos(banco_, cliente_, busca::padraobusca(texto_)));
    primeiraLinha(*this);
}

}  // namespace balcora::os::ui
