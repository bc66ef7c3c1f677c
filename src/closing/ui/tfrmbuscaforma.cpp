#include "closing/ui/tfrmbuscaforma.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QTableWidget>
#include <QVBoxLayout>

namespace balcora::closing::ui {

QTableWidget* gradeLista(const QString& nome, const QStringList& titulos, QWidget* pai) {
    auto* g = new QTableWidget(0, int(titulos.size()), pai);
    g->setObjectName(nome);
    g->setHorizontalHeaderLabels(titulos);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setSelectionMode(QAbstractItemView::SingleSelection);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->verticalHeader()->hide();
    g->horizontalHeader()->setStretchLastSection(true);
    return g;
}

namespace {

void linha(QTableWidget* g, int r, const QStringList& textos) {
    for (int c = 0; c < textos.size(); ++c) g->setItem(r, c, new QTableWidgetItem(textos[c]));
}

bool enter(const QKeyEvent* e) { return e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter; }

}  // namespace

Tfrmbuscaforma::Tfrmbuscaforma(std::vector<Forma> formas, data::OperatorPrompt& prompt, QWidget* parent)
    : TelaLista(&prompt, parent), formas_(std::move(formas)), prompt_(prompt) {
    balcora::ui::DeclaracaoLista d;
    d.nome = "frmbuscaforma";
    d.titulo = "Formas de Pagamento";
    d.tamanho = {560, 360};
    d.grade = "dbgrid";
    d.colunas = {{"atalho", "Atalho"}, {"descricao", "Forma"}, {"acao", "Ação para a forma de pagamento"}};
    const auto campos = std::make_shared<const QStringList>(QStringList{"codigo", "atalho", "descricao", "acao"});
    for (int r = 0; r < int(formas_.size()); ++r)  // `codigo`: the form's place, from 1
        d.linhas.emplace_back(campos, QVariantList{r + 1, formas_[r].atalho, formas_[r].descricao,
                                                   cash::nomeForma(formas_[r].evento)});
    d.botoes = balcora::ui::Botoes::Nenhum;
    d.aoEscolher = [this](const data::Row& linha) {
        const int codigo = linha.value("codigo").toInt();
        escolhida_ = formas_.at(codigo - 1);
        return std::optional<int>(codigo);
    };
    d.outraTecla = [this](const QKeyEvent& e) { return atalho(e); };
    declara(std::move(d));
}

// A typed letter chooses the form with that shortcut.
bool Tfrmbuscaforma::atalho(const QKeyEvent& e) {
    const QString t = e.text();
    if (t.size() != 1 || !t.at(0).isLetter()) return false;
    for (int r = 0; r < int(formas_.size()); ++r)
        if (formas_[r].atalho.compare(t, Qt::CaseInsensitive) == 0) {
            escolhida_ = formas_[r];
            escolheCodigo(r + 1);
            return true;
        }
    prompt_.beep();
    prompt_.alerta("Sem associação para este atalho !", data::Mensagem, "* * *");
    return true;
}

Tfrmbuscapgto::Tfrmbuscapgto(std::vector<Plano> planos, QWidget* parent)
    : QDialog(parent), planos_(std::move(planos)) {
    setObjectName("frmbuscapgto");
    setWindowTitle("Formas de parcelamento");
    resize(560, 360);
    grade_ = gradeLista("dbgrid", {"Código", "Descrição", "Qtde", "Período", "Primeira"}, this);
    grade_->setRowCount(int(planos_.size()));
    for (int r = 0; r < int(planos_.size()); ++r) {
        const Plano& p = planos_[r];
        linha(grade_, r, {QString::number(p.codigo), p.descricao, QString::number(p.parcelas),
                          QString::number(p.periodo), QString::number(p.partida)});
    }
    if (!planos_.empty()) grade_->selectRow(0);
    grade_->installEventFilter(this);
    connect(grade_, &QTableWidget::cellDoubleClicked, this, [this](int r, int) {
        escolhido_ = planos_.at(r);
        accept();
    });
    (new QVBoxLayout(this))->addWidget(grade_);
}

bool Tfrmbuscapgto::eventFilter(QObject* objeto, QEvent* evento) {
    if (objeto == grade_ && evento->type() == QEvent::KeyPress) {
        auto* e = static_cast<QKeyEvent*>(evento);
        if (enter(e)) {
            const int r = grade_->currentRow();
            if (r >= 0 && r < int(planos_.size())) {
                escolhido_ = planos_[r];
                accept();
            }
            return true;
        }
        if (e->key() == Qt::Key_Escape) {
            reject();
            return true;
        }
    }
    return QDialog::eventFilter(objeto, evento);
}

}  // namespace balcora::closing::ui
