/*
 * Shows a camera's live picture beside the captured one and lets the operator capture, load a file
 * or confirm. Refreshing is a chained single-shot timer: tick asks Captura to refresh, and its
 * callback repaints and restarts the timer, so only one refresh runs at a time. done sets
 * fechando_ and stops the timer so that a late callback ends the chain. confirma accepts only when
 * Captura reports ok.
 */
#include "devices/ui/tfrmcaptura.h"

#include <QFileDialog>
#include <QGridLayout>
#include <QKeyEvent>
#include <QPixmap>
#include <QVBoxLayout>

#include "ui/botao.h"
#include "ui/protege.h"

namespace balcora::devices::ui {

namespace {

// This is the pause between one refresh's answer and the next request.
constexpr int kIntervaloMs = 300;
const QSize kTamanhoFoto{320, 240};

// A null image gives a white 320x240 frame, so an empty slot keeps its size. Others are scaled to
// fit keeping their aspect ratio; for example, 640x480 becomes 320x240 and 800x400 becomes
// 320x160.
QPixmap quadro(const QImage& imagem) {
    if (imagem.isNull()) {
        QPixmap branca(kTamanhoFoto);
        branca.fill(Qt::white);
        return branca;
    }
    return QPixmap::fromImage(imagem).scaled(kTamanhoFoto, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

}  // namespace

Tfrmcaptura::Tfrmcaptura(Captura& captura, data::OperatorPrompt& prompt, QWidget* parent)
    : QDialog(parent), captura_(captura), prompt_(prompt) {
    setObjectName("frmcaptura");
    setWindowTitle(QStringLiteral("Captura imagem da WEB CAM"));
    auto* layout = new QVBoxLayout(this);
    placa_camera_ = new QWidget(this);
    placa_camera_->setObjectName("placa_camera");
    // WA_StyledBackground lets the #placa_camera style sheet set in mostra paint this plain
    // QWidget's background.
    placa_camera_->setAttribute(Qt::WA_StyledBackground);
    auto* lp = new QVBoxLayout(placa_camera_);
    camera_titulo_ = new QLabel(QStringLiteral("Captura de imagem"), placa_camera_);
    camera_titulo_->setObjectName("camera_titulo");
    camera_titulo_->setAlignment(Qt::AlignCenter);
    lp->addWidget(camera_titulo_);
    layout->addWidget(placa_camera_);

    auto* g = new QGridLayout;
    layout->addLayout(g);
    g->addWidget(new QLabel(QStringLiteral("Imagem da WEB CAM"), this), 0, 0);
    g->addWidget(new QLabel(QStringLiteral("Imagem capturada"), this), 0, 1);
    foto_camera_ = new QLabel(this);
    foto_camera_->setObjectName("foto_camera");
    foto_ = new QLabel(this);
    foto_->setObjectName("foto");
    for (QLabel* l : {foto_camera_, foto_}) {
        l->setFixedSize(kTamanhoFoto);
        l->setAlignment(Qt::AlignCenter);
        // Both frames start white until a picture arrives.
        l->setPixmap(quadro({}));
    }
    g->addWidget(foto_camera_, 1, 0);
    g->addWidget(foto_, 1, 1);
    cbtransparente_ = new QCheckBox(QStringLiteral("Ativar transparência"), this);
    cbtransparente_->setObjectName("cbtransparente");
    cbtransparente_->setFocusPolicy(Qt::NoFocus);
    // The checkbox toggles the captured frame's translucent attribute and clears its background.
    connect(cbtransparente_, &QCheckBox::toggled, this, [this](bool t) {
        foto_->setAttribute(Qt::WA_TranslucentBackground, t);
        foto_->setStyleSheet(t ? QStringLiteral("background: transparent;") : QString());
    });
    g->addWidget(cbtransparente_, 2, 1);

    auto* botoes = new QHBoxLayout;
    layout->addLayout(botoes);
    auto* btcarregar = balcora::ui::botao(QStringLiteral("F3 - Carregar do arquivo"), "btcarregar", this);
    auto* btcaptura = balcora::ui::botao(QStringLiteral("F2 - Capturar"), "btcaptura", this);
    auto* btok = balcora::ui::botao(QStringLiteral("&Ok"), "btok", this);
    auto* btvoltar = balcora::ui::botao(QStringLiteral("ESC - Cancelar"), "btvoltar", this);
    for (QPushButton* b : {btcarregar, btcaptura, btok, btvoltar}) botoes->addWidget(b);
    connect(btcarregar, &QPushButton::clicked, this, [this] { protege([this] { carregar(); }); });
    connect(btcaptura, &QPushButton::clicked, this, [this] { protege([this] { capturar(); }); });
    connect(btok, &QPushButton::clicked, this, [this] { protege([this] { confirma(); }); });
    // Cancel goes straight to reject, without protege.
    connect(btvoltar, &QPushButton::clicked, this, &QDialog::reject);

    timer_.setSingleShot(true);
    timer_.setInterval(kIntervaloMs);
    connect(&timer_, &QTimer::timeout, this, [this] { protege([this] { tick(); }); });
}

void Tfrmcaptura::protege(const std::function<void()>& acao) { balcora::ui::protege(prompt_, acao); }

void Tfrmcaptura::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    // The refresh chain starts on every show.
    timer_.start();
}

void Tfrmcaptura::tick() {
    // The next refresh only once this one's answer came.
    captura_.atualiza([this] {
        mostra();
        // The callback restarts the timer only while the dialog is open and visible, so the chain
        // ends after closing or hiding.
        if (!fechando_ && isVisible()) timer_.start();
    });
}

void Tfrmcaptura::mostra() {
    foto_camera_->setPixmap(quadro(captura_.aoVivo()));
    // camera_ativa selects the panel's colours and title.
    if (captura_.camera_ativa()) {
        placa_camera_->setStyleSheet(QStringLiteral("#placa_camera { background: #fffbf0; }"));
        camera_titulo_->setText(QStringLiteral("CAPTURA DE IMAGEM - LENDO"));
        camera_titulo_->setStyleSheet(QStringLiteral("color: green; font-weight: bold;"));
    } else {
        placa_camera_->setStyleSheet(QStringLiteral("#placa_camera { background: red; }"));
        camera_titulo_->setText(QStringLiteral("CÂMERA NÃO ACESSÍVEL"));
        camera_titulo_->setStyleSheet(QStringLiteral("color: yellow; font-weight: bold;"));
    }
}

void Tfrmcaptura::capturar() {
    // The captured frame changes only when the capture succeeds; otherwise the previous picture
    // stays.
    if (captura_.captura()) foto_->setPixmap(quadro(captura_.foto()));
}

void Tfrmcaptura::carregar() {
    // escolheArquivo, when set, replaces the system file dialog; an empty name means nothing was
    // chosen.
    const QString nome = escolheArquivo
                             ? escolheArquivo()
                             : QFileDialog::getOpenFileName(this, QString(), QString(),
                                                            QStringLiteral("Todos os arquivos (*.*)"));
    if (nome.isEmpty()) return;
    // A loaded file replaces both the live frame and the captured frame.
    if (captura_.carregaArquivo(nome)) {
        foto_camera_->setPixmap(quadro(captura_.aoVivo()));
        foto_->setPixmap(quadro(captura_.foto()));
    }
}

void Tfrmcaptura::confirma() {
    if (captura_.ok()) accept();
}

void Tfrmcaptura::keyPressEvent(QKeyEvent* e) {
    switch (e->key()) {
    // Enter captures just like F2.
    case Qt::Key_F2:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        protege([this] { capturar(); });
        return;
    case Qt::Key_F3:
        protege([this] { carregar(); });
        return;
    case Qt::Key_Escape:
        reject();
        return;
    default:
        QDialog::keyPressEvent(e);
    }
}

void Tfrmcaptura::done(int r) {
    // fechando_ is set before the timer stops, so a refresh still in flight cannot restart it.
    fechando_ = true;
    timer_.stop();
    QDialog::done(r);
}

}  // namespace balcora::devices::ui
