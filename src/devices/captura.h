#pragma once
// Pictures for the registers: a still from a network camera (or a picture
// file) taken at the capture screen and left in the working folder as
// "foto.jpg", and the pictures of customers (`cliente2`) and products
// (`prod4`) kept in the data folder's "imagens".
//
// The camera is any device that answers an HTTP GET of its address with
// one JPEG still. The still is fetched in the background with a time
// limit, so the capture screen keeps answering while a camera is slow or
// gone; a still that does not decode is no still (the camera reads as not
// reachable) and a picture file that does not decode is no capture.
//
// Thread: user-interface thread.

#include <QByteArray>
#include <QImage>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

#include "data/database.h"
#include "data/prompt.h"
#include "platform/ambiente.h"

class QNetworkAccessManager;
class QNetworkReply;

namespace balcora::devices {

// Where the current still comes from.
class FonteImagem {
public:
    virtual ~FonteImagem() = default;
    // Asks for one still; `pronto` receives its bytes (empty: none came)
    // later, on this thread, exactly once. A request made while another is
    // still under way is answered with nothing.
    virtual void pede(std::function<void(QByteArray)> pronto) = 0;
};

// A camera serving its still over HTTP (`path.CAMERA_Host_IP`): GET with
// the terminal's user agent, redirects not followed, at most `limiteMs`.
class FonteHttp : public FonteImagem {
public:
    explicit FonteHttp(QString url, int limiteMs = 3000);
    ~FonteHttp() override;
    void pede(std::function<void(QByteArray)> pronto) override;

private:
    QString url_;
    int limiteMs_;
    std::unique_ptr<QNetworkAccessManager> rede_;
    QNetworkReply* pendente_ = nullptr;
};

// The capture screen's rules.
class Captura {
public:
    // `fonte` may be null (no camera configured). `qualidade`: the JPEG
    // quality of "foto.jpg" (`CAMERA_qualidade`; 0 or less: 30).
    Captura(FonteImagem* fonte, platform::Ambiente& amb, data::OperatorPrompt& prompt, QString pastaTrabalho,
            int qualidade);

    // The screen opens: a "foto.jpg" left by an earlier capture goes, so
    // the caller never takes an old picture for this one.
    void inicia();
    // One refresh of the live picture; `mudou` runs when the answer came
    // (and camera_ativa() tells whether it was a picture).
    void atualiza(std::function<void()> mudou);
    bool camera_ativa() const { return camera_ativa_; }
    bool capturou() const { return capturou_; }
    const QImage& aoVivo() const { return aoVivo_; }
    const QImage& foto() const { return foto_; }

    // "F2 - Capturar": the live picture becomes the captured one; without a
    // camera beep and "Imagem não disponivel para captura. Câmera não
    // conectada !", false.
    bool captura();
    // "F3 - Carregar do arquivo": the file decoded by its name's ending
    // (".bmp", ".png", ".jpg"/".jpeg", ".gif", in that order, any case). A
    // file that cannot be read or decoded is told and changes nothing.
    bool carregaArquivo(const QString& caminho);
    // "&Ok": "foto.jpg" written (the live picture captured first when
    // nothing was); true when the screen closes. Without camera or picture:
    // beep and "Camera não conectada e imagem não capturada !".
    bool ok();

    QString arquivoFoto() const;  // the working folder's "foto.jpg"

private:
    bool grava();

    FonteImagem* fonte_;
    platform::Ambiente& amb_;
    data::OperatorPrompt& prompt_;
    QString pasta_;
    int qualidade_;
    bool camera_ativa_ = false;
    bool capturou_ = false;
    QImage aoVivo_, foto_;
};

// Customer and product pictures: one row per picture in `cliente2` or
// `prod4` (`codigo`, `descricao`, `arquivo`), the file in the data folder's
// "imagens".
class FotosCadastro {
public:
    enum Tipo { Cliente = 0, Produto = 1 };
    // `envia(arquivo, local)`: the local file sent to "imagens" as `arquivo`
    // (the link's UPLOAD); true when it arrived.
    using Envia = std::function<bool(const QString& arquivo, const QString& local)>;

    FotosCadastro(data::Database& banco, platform::Ambiente& amb, data::OperatorPrompt& prompt, Envia envia);

    // The capture's "foto.jpg" (`capturada`) as a new picture of `codigo`:
    // named "cli"/"prod" + now as "yyyyMMddhhmmsszzz" + ".jpg", sent, deleted
    // locally and recorded with the description "FOTO CAPTURADA EM " + now
    // as "dd/MM/yyyy hh:mm:ss". The new file name; nullopt when there is no
    // capture or the file did not reach the data folder (told; nothing is
    // recorded, the capture stays for another try).
    std::optional<QString> gravaCapturada(Tipo tipo, int codigo, const QString& capturada);
    // "ENTER - Salvar" of the photo editor: the row's description, in one
    // transaction.
    void salvaDescricao(Tipo tipo, int codigo, const QString& arquivo, const QString& descricao);
    static const char* tabela(Tipo tipo) { return tipo == Cliente ? "cliente2" : "prod4"; }

private:
    data::Database& banco_;
    platform::Ambiente& amb_;
    data::OperatorPrompt& prompt_;
    Envia envia_;
};

}  // namespace balcora::devices
