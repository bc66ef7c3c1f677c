#include "devices/captura.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

#include "data/transaction.h"

namespace balcora::devices {

namespace {

const QString kSemCamera = QStringLiteral("Imagem não disponivel para captura. Câmera não conectada !");

QImage decodifica(const QByteArray& bytes, const char* formato) {
    QBuffer b;
    b.setData(bytes);
    b.open(QIODevice::ReadOnly);
    QImageReader leitor(&b, formato);
    leitor.setDecideFormatFromContent(formato == nullptr);
    return leitor.read();
}

}  // namespace

// ----- the camera over HTTP -----

FonteHttp::FonteHttp(QString url, int limiteMs)
    : url_(std::move(url)), limiteMs_(limiteMs), rede_(std::make_unique<QNetworkAccessManager>()) {}

FonteHttp::~FonteHttp() {
    if (pendente_) {
        pendente_->disconnect();
        pendente_->abort();
        pendente_->deleteLater();
    }
}

void FonteHttp::pede(std::function<void(QByteArray)> pronto) {
    const QUrl url(url_.trimmed(), QUrl::StrictMode);
    if (pendente_ || url_.trimmed().isEmpty() || !url.isValid() || url.scheme().isEmpty()) {
        // Later, as a fetch would: the caller may wait for it in a loop it
        // has yet to start.
        QTimer::singleShot(0, rede_.get(), [pronto = std::move(pronto)] { pronto({}); });
        return;
    }
    QNetworkRequest pedido(url);
    pedido.setHeader(QNetworkRequest::UserAgentHeader, QStringLiteral("Mozilla/4.0, Indy Library (Windows; en-US)"));
    pedido.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    pedido.setTransferTimeout(limiteMs_);
    pendente_ = rede_->get(pedido);
    QObject::connect(pendente_, &QNetworkReply::finished, pendente_, [this, pronto = std::move(pronto)] {
        QNetworkReply* r = pendente_;
        pendente_ = nullptr;
        const int status = r->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        const QByteArray corpo = r->error() == QNetworkReply::NoError && status == 200 ? r->readAll() : QByteArray();
        r->deleteLater();
        pronto(corpo);
    });
}

// ----- the capture screen -----

Captura::Captura(FonteImagem* fonte, platform::Ambiente& amb, data::OperatorPrompt& prompt, QString pastaTrabalho,
                 int qualidade)
    : fonte_(fonte), amb_(amb), prompt_(prompt), pasta_(std::move(pastaTrabalho)),
      qualidade_(qualidade > 0 && qualidade <= 100 ? qualidade : 30) {}

QString Captura::arquivoFoto() const { return QDir(pasta_).filePath(QStringLiteral("foto.jpg")); }

void Captura::inicia() {
    capturou_ = false;
    camera_ativa_ = false;
    if (amb_.existe(arquivoFoto())) amb_.remove(arquivoFoto());
}

void Captura::atualiza(std::function<void()> mudou) {
    if (!fonte_) {
        camera_ativa_ = false;
        aoVivo_ = QImage();
        if (mudou) mudou();
        return;
    }
    fonte_->pede([this, mudou = std::move(mudou)](QByteArray bytes) {
        const QImage still = bytes.isEmpty() ? QImage() : decodifica(bytes, "JPG");
        camera_ativa_ = !still.isNull();
        aoVivo_ = still;
        if (mudou) mudou();
    });
}

bool Captura::captura() {
    if (!camera_ativa_ || aoVivo_.isNull()) {
        prompt_.beep();
        prompt_.alerta(kSemCamera, data::Mensagem, QStringLiteral("* * *"));
        return false;
    }
    foto_ = aoVivo_;
    return true;
}

bool Captura::carregaArquivo(const QString& caminho) {
    if (caminho.trimmed().isEmpty()) return false;
    const QString nome = caminho.toLower();
    const char* formato = nullptr;
    if (nome.contains(QStringLiteral(".bmp")))
        formato = "BMP";
    else if (nome.contains(QStringLiteral(".png")))
        formato = "PNG";
    else if (nome.contains(QStringLiteral(".jpg")) || nome.contains(QStringLiteral(".jpeg")))
        formato = "JPG";
    else if (nome.contains(QStringLiteral(".gif")))
        formato = "GIF";
    const auto bytes = amb_.le(caminho);
    const QImage imagem = bytes && formato ? decodifica(*bytes, formato) : QImage();
    if (imagem.isNull()) {
        prompt_.beep();
        prompt_.alerta(QStringLiteral("Não foi possível ler a imagem !"), data::Mensagem, QFileInfo(caminho).fileName());
        return false;
    }
    aoVivo_ = foto_ = imagem;
    capturou_ = true;
    return true;
}

bool Captura::ok() {
    if (camera_ativa_) {
        if (!capturou_ && !captura()) return false;
        return grava();
    }
    if (capturou_) return grava();
    prompt_.beep();
    prompt_.alerta(QStringLiteral("Camera não conectada e imagem não capturada !"), data::Mensagem,
                   QStringLiteral("* * *"));
    return false;
}

bool Captura::grava() {
    QByteArray jpeg;
    QBuffer b(&jpeg);
    b.open(QIODevice::WriteOnly);
    QImageWriter escritor(&b, "JPG");
    escritor.setQuality(qualidade_);
    escritor.setOptimizedWrite(true);
    escritor.setProgressiveScanWrite(true);
    if (foto_.isNull() || !escritor.write(foto_.convertToFormat(QImage::Format_RGB32)) ||
        !amb_.gravaArquivo(arquivoFoto(), jpeg)) {
        prompt_.beep();
        prompt_.alerta(QStringLiteral("Não foi possível gravar a imagem capturada !"), data::Mensagem,
                       arquivoFoto());
        return false;
    }
    return true;
}

// ----- the registers' pictures -----

FotosCadastro::FotosCadastro(data::Database& banco, platform::Ambiente& amb, data::OperatorPrompt& prompt,
                             Envia envia)
    : banco_(banco), amb_(amb), prompt_(prompt), envia_(std::move(envia)) {}

std::optional<QString> FotosCadastro::gravaCapturada(Tipo tipo, int codigo, const QString& capturada) {
    if (!amb_.existe(capturada)) return std::nullopt;
    const QDateTime agora = amb_.agora();
    const QString arquivo = (tipo == Cliente ? QStringLiteral("cli") : QStringLiteral("prod")) +
                            agora.toString(QStringLiteral("yyyyMMddhhmmsszzz")) + QStringLiteral(".jpg");
    // Renamed beside the capture: the name the data folder will keep.
    const QString local = QDir(QFileInfo(capturada).path()).filePath(arquivo);
    const auto bytes = amb_.le(capturada);
    if (!bytes || !amb_.gravaArquivo(local, *bytes)) return std::nullopt;
    amb_.remove(capturada);
    if (!envia_ || !envia_(arquivo, local)) {
        // The capture comes back under its own name for another try.
        amb_.gravaArquivo(capturada, *bytes);
        amb_.remove(local);
        prompt_.beep();
        prompt_.alerta(QStringLiteral("Não foi possível enviar a imagem ao servidor !"), data::Mensagem, arquivo);
        return std::nullopt;
    }
    amb_.remove(local);
    data::Transaction t(banco_);
    banco_.insert(tabela(tipo), {{"codigo", codigo},
                                 {"descricao", QStringLiteral("FOTO CAPTURADA EM ") +
                                                   agora.toString(QStringLiteral("dd/MM/yyyy hh:mm:ss"))},
                                 {"arquivo", arquivo}});
    t.commit();
    return arquivo;
}

void FotosCadastro::salvaDescricao(Tipo tipo, int codigo, const QString& arquivo, const QString& descricao) {
    data::Transaction t(banco_);
    banco_.update(tabela(tipo), {{"descricao", descricao}}, "codigo=? AND arquivo=?", {codigo, arquivo});
    t.commit();
}

}  // namespace balcora::devices
