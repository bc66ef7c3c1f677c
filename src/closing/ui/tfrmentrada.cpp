#include "closing/ui/tfrmentrada.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>

#include "closing/ui/campos.h"
#include "closing/ui/tfrmbuscaforma.h"
#include "ui/botao.h"

namespace balcora::closing::ui {

Tfrmentrada::Tfrmentrada(const Plano& plano, double valor, const QDate& hoje, double juro_mensal,
                         data::Database& banco, data::Database& dblocal, PedeData pedeData,
                         QWidget* parent)
    : QDialog(parent),
      plano_(plano),
      valor_(valor),
      hoje_(hoje),
      juro_(juro_mensal),
      dblocal_(dblocal),
      pedeData_(std::move(pedeData)),
      formas_(Forma::todas(banco)) {
    setObjectName("frmentrada");
    setWindowTitle("Entrada de venda parcelada");
    auto* f = new QFormLayout(this);
    auto* titulo = new QLabel("Crediário", this);
    titulo->setStyleSheet("font-size: 20px; font-weight: bold;");
    f->addRow(titulo);
    auto* venda = campoValor("edtvalor", this);
    venda->setEnabled(false);
    venda->setText(textoValor(valor));
    f->addRow("Valor da venda R$", venda);
    edtentrada_ = campoValor("edtentrada", this);
    edtentrada_->setText(textoValor(r2(valor / std::max(1, plano.parcelas))));
    f->addRow("Valor da entrada R$", edtentrada_);
    edtdata_ = new QLineEdit(hoje.toString("dd/MM/yyyy"), this);
    edtdata_->setObjectName("edtdata");
    edtdata_->setInputMask("99/99/9999");
    f->addRow("Programar entrada para", edtdata_);
    lista_ = new QListWidget(this);
    lista_->setObjectName("lstformas");
    for (const Forma& fm : formas_)
        lista_->addItem((fm.atalho.isEmpty() ? QString(" ") : fm.atalho) + " - " + fm.descricao);
    if (lista_->count() > 0) lista_->setCurrentRow(0);
    f->addRow("Forma da entrada", lista_);
    cbjuros_ = new QCheckBox("F2 - Incluir encargos", this);
    cbjuros_->setObjectName("cbjuros");
    cbjuros_->setChecked(plano.aplicar_juro);
    f->addRow(cbjuros_);
    grade_ = gradeLista("dbgrid", {"Vencimento", "Valor", "Forma"}, this);
    f->addRow(grade_);
    lbtotal_ = new QLabel(this);
    lbtotal_->setObjectName("lbtotal");
    f->addRow("Valor total R$", lbtotal_);
    auto* btf3 = balcora::ui::botao("F3 - Alterar o dia de vencimento das parcelas", "btvencimento", this);
    auto* btok = balcora::ui::botao("&Ok", "btok", this);
    auto* btvoltar = balcora::ui::botao("ESC - Voltar", "btvoltar", this);
    f->addRow(btf3);
    f->addRow(btok, btvoltar);
    connect(btf3, &QPushButton::clicked, this, [this] { alteraVencimento(); });
    connect(btok, &QPushButton::clicked, this, [this] {
        calcula();
        resultado_ = linhas_;
        accept();
    });
    connect(btvoltar, &QPushButton::clicked, this, &QDialog::reject);
    connect(lista_, &QListWidget::currentRowChanged, this, [this] { calcula(); });
    connect(cbjuros_, &QCheckBox::toggled, this, [this] { calcula(); });
    for (QWidget* w : std::initializer_list<QWidget*>{edtentrada_, edtdata_, lista_, cbjuros_, grade_})
        w->installEventFilter(this);
    calcula();
    edtentrada_->setFocus();
    edtentrada_->selectAll();
}

QString Tfrmentrada::formaEscolhida() const {
    const int r = lista_->currentRow();
    return r >= 0 && r < int(formas_.size()) ? formas_[r].descricao : QString();
}

void Tfrmentrada::calcula() {
    QDate dataEntrada = QDate::fromString(edtdata_->text(), "dd/MM/yyyy");
    if (!dataEntrada.isValid()) {
        dataEntrada = hoje_;
        edtdata_->setText(hoje_.toString("dd/MM/yyyy"));
    }
    QDate d0;
    if (data_inicial_.isValid()) {
        d0 = data_inicial_;
    } else if (plano_.perguntaVencimento()) {
        if (pedeData_)
            if (auto d = pedeData_("Vencimento da venda", propostaVencimento(hoje_, plano_.subsequente())))
                data_inicial_ = *d;
        d0 = data_inicial_.isValid() ? data_inicial_ : propostaVencimento(hoje_, plano_.subsequente());
        data_inicial_ = d0;
    } else {
        d0 = inicioMensal(plano_, hoje_).d0;
    }
    // A down payment cannot exceed the sale: it then pays all of it.
    if (centavos(leCampo(edtentrada_)) > centavos(valor_)) edtentrada_->setText(textoValor(valor_));
    Plano p = plano_;
    if (data_inicial_.isValid()) p.vencimento_dia = 32;  // the day of the chosen first date
    linhas_ = planoComEntrada(valor_, leCampo(edtentrada_), dataEntrada, formaEscolhida(), p, hoje_,
                              d0, cbjuros_->isChecked(), juro_);
    gravaPrevia(dblocal_, linhas_);
    grade_->setRowCount(int(linhas_.size()));
    for (int r = 0; r < int(linhas_.size()); ++r) {
        grade_->setItem(r, 0, new QTableWidgetItem(linhas_[r].vencimento.toString("dd/MM/yyyy")));
        grade_->setItem(r, 1, new QTableWidgetItem(textoValor(linhas_[r].valor)));
        grade_->setItem(r, 2, new QTableWidgetItem(linhas_[r].forma));
    }
    lbtotal_->setText(textoValor(linhas_.empty() ? valor_ : double(totalCentavos(linhas_)) / 100));
}

void Tfrmentrada::alteraVencimento() {
    if (!pedeData_) return;
    if (auto d = pedeData_("Vencimento da 1º parcela", data_inicial_.isValid() ? data_inicial_ : hoje_)) {
        data_inicial_ = *d;
        calcula();
    }
}

bool Tfrmentrada::eventFilter(QObject* objeto, QEvent* evento) {
    if (evento->type() == QEvent::KeyPress) {
        auto* e = static_cast<QKeyEvent*>(evento);
        switch (e->key()) {
            case Qt::Key_Escape: reject(); return true;
            case Qt::Key_F2: cbjuros_->toggle(); return true;
            case Qt::Key_F3: alteraVencimento(); return true;
            default: break;
        }
        if (ehEnter(e)) {
            calcula();
            if (objeto == edtentrada_) {
                edtdata_->setFocus();
            } else {
                resultado_ = linhas_;
                accept();
            }
            return true;
        }
        // A letter picks the down payment's form by its shortcut.
        const QString t = e->text();
        if (objeto != edtdata_ && t.size() == 1 && t.at(0).isLetter()) {
            for (int r = 0; r < int(formas_.size()); ++r)
                if (formas_[r].atalho.compare(t, Qt::CaseInsensitive) == 0) lista_->setCurrentRow(r);
            return true;
        }
        if (objeto == edtentrada_) return filtraValor(edtentrada_, e);
    } else if (evento->type() == QEvent::FocusOut && (objeto == edtentrada_ || objeto == edtdata_)) {
        calcula();
    }
    return QDialog::eventFilter(objeto, evento);
}

}  // namespace balcora::closing::ui
