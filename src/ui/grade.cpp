#include "ui/grade.h"

#include <QEvent>
#include <QHash>
#include <QHeaderView>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <algorithm>

#include "busca/gradepaginada.h"
#include "ui/layoutgrade.h"

namespace balcora::ui {

using busca::GradePaginada;
using busca::SituacaoEstoque;
using busca::TabelaLinhas;

namespace {

class CoresEstoque : public QStyledItemDelegate {
  public:
    using QStyledItemDelegate::QStyledItemDelegate;

  protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        switch (SituacaoEstoque(index.data(TabelaLinhas::SituacaoRole).toInt())) {
            case SituacaoEstoque::Baixo:
                option->palette.setColor(QPalette::Text, QColor(128, 0, 0));
                break;
            case SituacaoEstoque::Zerado:
                option->palette.setColor(QPalette::Text, QColor(128, 128, 128));
                break;
            case SituacaoEstoque::Normal:
                break;
        }
    }
};

// The field behind a column: a TabelaLinhas knows its columns; other
// models name them through kCampoRole.
QString campoDaColuna(const QAbstractItemModel* m, int logica) {
    if (auto* t = qobject_cast<const TabelaLinhas*>(m)) return t->colunas().at(logica).campo;
    return m->headerData(logica, Qt::Horizontal, kCampoRole).toString();
}

int colunaDoCampo(const QAbstractItemModel* m, const QString& campo) {
    for (int i = 0; i < m->columnCount(); ++i)
        if (campoDaColuna(m, i) == campo) return i;
    return -1;
}

// The usual length, in characters, of the texts of a field that needs more
// than its title's width; 0 for the others.
int caracteresUsuais(const QString& campo) {
    static const QHash<QString, int> usuais = {
        {QStringLiteral("descricao"), 44}, {QStringLiteral("nome"), 40},
        {QStringLiteral("fantasia"), 24},  {QStringLiteral("marca"), 18},
        {QStringLiteral("linha"), 18},     {QStringLiteral("nome_filial"), 24},
        {QStringLiteral("barra"), 14},     {QStringLiteral("cnpj"), 18},
        {QStringLiteral("fone"), 16},      {QStringLiteral("ref"), 14},
    };
    return usuais.value(campo, 0);
}

// The column that takes the grid's free width: the description or the name.
int colunaPrincipal(const TabelaLinhas* m) {
    for (const char* campo : {"descricao", "nome"})
        if (const int c = m->coluna(QString::fromLatin1(campo)); c >= 0) return c;
    return -1;
}

// Widens the main column over the width the other columns leave empty, so
// that names and descriptions are not cut while the grid has room.
class PreencheLargura : public QObject {
  public:
    PreencheLargura(QTableView* grade, int coluna) : QObject(grade), grade_(grade), coluna_(coluna) {
        grade->viewport()->installEventFilter(this);
    }

  protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override {
        if (evento->type() == QEvent::Resize || evento->type() == QEvent::Show) {
            QHeaderView* h = grade_->horizontalHeader();
            const int livre = grade_->viewport()->width() - h->length();
            if (livre > 0 && !h->isSectionHidden(coluna_)) h->resizeSection(coluna_, h->sectionSize(coluna_) + livre);
        }
        return QObject::eventFilter(objeto, evento);
    }

  private:
    QTableView* grade_;
    int coluna_;
};

}  // namespace

QTableView* criaGrade(TabelaLinhas* modelo, const QString& nome, bool cores, QWidget* parent) {
    auto* g = new QTableView(parent);
    g->setObjectName(nome);
    g->setModel(modelo);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setSelectionMode(QAbstractItemView::SingleSelection);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->setTabKeyNavigation(false);
    g->setWordWrap(false);
    g->verticalHeader()->hide();
    g->verticalHeader()->setDefaultSectionSize(g->fontMetrics().height() + 6);
    g->horizontalHeader()->setSectionsMovable(true);
    g->horizontalHeader()->setHighlightSections(false);
    QPalette p = g->palette();
    p.setColor(QPalette::Highlight, QColor(0, 0, 128));
    p.setColor(QPalette::HighlightedText, Qt::white);
    p.setColor(QPalette::Inactive, QPalette::Highlight, QColor(0, 0, 128));
    p.setColor(QPalette::Inactive, QPalette::HighlightedText, Qt::white);
    g->setPalette(p);
    if (cores) g->setItemDelegate(new CoresEstoque(g));
    // Every title whole, and the usual texts of the long fields.
    const QFontMetrics letras(g->font()), titulos(g->horizontalHeader()->font());
    for (int c = 0; c < modelo->columnCount(); ++c) {
        const int titulo = titulos.horizontalAdvance(modelo->headerData(c, Qt::Horizontal).toString()) + 24;
        const busca::Coluna& coluna = modelo->colunas().at(c);
        if (coluna.largura > 0) {
            g->setColumnWidth(c, std::max(titulo, coluna.largura * letras.averageCharWidth() + 12));
            continue;
        }
        const int usual = caracteresUsuais(coluna.campo) * letras.averageCharWidth() + 12;
        g->setColumnWidth(c, std::max({titulo, usual, 60}));
    }
    if (const int principal = colunaPrincipal(modelo); principal >= 0) new PreencheLargura(g, principal);
    return g;
}

void aplicaLayout(QTableView* grade, const QString& arquivo) {
    const QAbstractItemModel* m = grade->model();
    if (!m) return;
    QHeaderView* h = grade->horizontalHeader();
    int posicao = 0;
    for (const ColunaLayout& c : leLayout(arquivo)) {
        const int logica = colunaDoCampo(m, c.campo);
        if (logica < 0) continue;
        h->moveSection(h->visualIndex(logica), posicao++);
        h->resizeSection(logica, c.largura);
    }
}

void salvaLayout(QTableView* grade, const QString& arquivo) {
    const QAbstractItemModel* m = grade->model();
    if (!m) return;
    QHeaderView* h = grade->horizontalHeader();
    QList<ColunaLayout> colunas;
    for (int v = 0; v < h->count(); ++v) {
        const int logica = h->logicalIndex(v);
        colunas.append({campoDaColuna(m, logica), h->sectionSize(logica)});
    }
    gravaLayout(arquivo, colunas);
}

void carregaAnteriores(GradePaginada& g, QTableView* grade) {
    if (!g.temAnteriores()) return;
    QScrollBar* barra = grade->verticalScrollBar();
    const int antes = g.rowCount();
    const int posicao = barra->value();
    const QSignalBlocker bloqueio(barra);
    g.buscaAnteriores();
    barra->setValue(posicao + g.rowCount() - antes);
}

void mostraLinhaAtual(GradePaginada& g, QTableView* grade) {
    const int linha = g.linhaAtual();
    if (linha < 0) {
        grade->selectionModel()->clear();
        return;
    }
    const QModelIndex i = g.index(linha, std::max(grade->currentIndex().column(), 0));
    grade->setCurrentIndex(i);
    grade->scrollTo(i, QAbstractItemView::PositionAtCenter);
}

}  // namespace balcora::ui
