/*
 * Builds the back-room menu dialog. The constructor lays out one button per entry in two columns,
 * and enables each one only when its key has a non-empty action. Clicks and key presses both go to
 * pressiona. pressiona runs the action through protege and accepts the dialog when the action
 * returns true.
 */
#include "cash/ui/tfrmfiscal.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QVBoxLayout>

#include "ui/botao.h"
#include "ui/protege.h"

namespace balcora::cash::ui {

Tfrmfiscal::Tfrmfiscal(data::OperatorPrompt& prompt, std::map<QChar, Acao> acoes, QWidget* parent)
    : QDialog(parent), prompt_(prompt), acoes_(std::move(acoes)) {
    setObjectName("frmfiscal");
    setWindowTitle("Utilitários diversos");
    auto* raiz = new QVBoxLayout(this);
    auto* titulo = new QLabel("Utilitários diversos", this);
    titulo->setAlignment(Qt::AlignCenter);
    titulo->setStyleSheet("font-size: 18px; font-weight: bold; color: navy;");
    raiz->addWidget(titulo);
    const std::pair<char, const char*> entradas[] = {
        {'D', "D - Lançar perdas"},
        {'F', "F - Recebimento de títulos"},
        {'G', "G - Criar promoções"},
        {'J', "J - Resumo e troca de operador"},
        {'L', "L - Controle de convenio"},
        {'N', "N - Turnos fechados"},
        {'O', "O - Lançar para OS"},
        {'P', "P - Carregar OS"},
        {'Q', "Q - Lançar adiantamento em OS"},
        {'S', "S - Gerenciador de NFCe emitida"},
        {'1', "1 - Inventário"},
        {'E', "Entregas"},
    };
    auto* grade = new QGridLayout;
    int i = 0;
    for (const auto& [tecla, texto] : entradas) {
        auto* b = balcora::ui::botao(QString::fromUtf8(texto), QString("bt%1").arg(QChar(tecla)), this);
        b->setMinimumHeight(36);
        // A button is enabled only if its key is in the map and its std::function is non-empty; a
        // key mapped to an empty function stays disabled.
        b->setEnabled(acoes_.count(QChar(tecla)) && acoes_.at(QChar(tecla)));
        connect(b, &QPushButton::clicked, this, [this, t = QChar(tecla)] { pressiona(t); });
        botoes_[QChar(tecla)] = b;
        // Two buttons per row: entry i goes to row i/2, column i%2, so the fifth entry (i=4) sits
        // at row 2, column 0.
        grade->addWidget(b, i / 2, i % 2);
        ++i;
    }
    raiz->addLayout(grade);
    auto* volta = balcora::ui::botao("ESC - Voltar", "btvolta", this);
    connect(volta, &QPushButton::clicked, this, &QDialog::reject);
    raiz->addWidget(volta);
}

QPushButton* Tfrmfiscal::entrada(QChar tecla) const {
    const auto b = botoes_.find(tecla);
    return b == botoes_.end() ? nullptr : b->second;
}

void Tfrmfiscal::pressiona(QChar tecla) {
    const auto a = acoes_.find(tecla);
    // Checked again here because pressiona is public and is also reached by keys, not only by
    // enabled buttons.
    if (a == acoes_.end() || !a->second) return;
    bool fecha = false;
    // The action runs through protege with the prompt. fecha changes only if the action returns,
    // and the dialog closes only when it returns true.
    balcora::ui::protege(prompt_, [&] { fecha = a->second(); });
    if (fecha) accept();
}

void Tfrmfiscal::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_Escape) {
        reject();
        return;
    }
    const QString t = e->text().toUpper();
    // Typed text is upper-cased so 'd' and 'D' press the same entry. 'E' is excluded so Entregas
    // is reached only by its button. Keys without a button fall through to QDialog.
    if (t.size() == 1 && t[0] != 'E' && botoes_.count(t[0])) {
        pressiona(t[0]);
        return;
    }
    QDialog::keyPressEvent(e);
}

}  // namespace balcora::cash::ui
