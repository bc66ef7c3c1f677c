#pragma once
// The terminal's side of the back-office link: files kept in the data folder
// of the shop's file service (notes, NFC-e XML, pictures) and the maker's
// central service (company register, postal codes, the web copy of every
// authorised NFC-e).
//
// Each operation builds its request text, posts it (see protocolo.h and
// transporte.h) and reads the reply. A reply that does not arrive reads as
// FALHA, so a failure always gives the operation's "nothing" result: false,
// an empty text, a record left as it was, or "99999". In local mode (the
// shop database opened as files on this machine) the file operations work on
// the folders directly and only the central service is asked over the
// network.
//
// Folder and file names are checked before anything is sent or touched:
// a name with "<", ">", "&", a control character or "..", or a file name
// with a folder separator, is refused - the operation gives its failure
// result, sends nothing and says why in `ultimoerro()`.
//
// Requests to the file service are signed with the shop key when the
// terminal has one (assinatura.h); an UPLOAD also announces the size, digest
// and content type of the file, and the file service takes nothing else.
//
// Every call blocks for at most the time limits; user-interface thread (or
// any one thread at a time).

#include <QDateTime>
#include <QString>
#include <functional>
#include <optional>
#include <memory>

#include "platform/ambiente.h"
#include "link/cadastros.h"
#include "link/transporte.h"

namespace balcora::link {

// The data folder when `path.dados` (or the shop database's folder) is empty.
inline constexpr char kPastaDadosPadrao[] = "c:\\qov\\rv19-k\\dados";
// The maker's services: their addresses and the constant of the request
// token are agreed with them, and kept as settings so that a change on their
// side needs no new program.
inline constexpr char kHostCentralPadrao[] = "ws.balcora.com.br";
inline constexpr char kUrlWebUploadPadrao[] =
    "http://www.balcora.com.br/upload.php?pasta=arquivos&";
inline constexpr char kConstanteChavePadrao[] = "BLC19";
// Where the file service comes back for the file of an UPLOAD.
inline constexpr int kPortaEmbutidoPadrao = 12080;

struct ConfiguracaoRetaguarda {
    bool local = false;         // the shop database is opened as local files
    QString hostservidor;       // `path.hostserver`; empty: this workstation
    int portaservidor = 12003;  // the shop's file service
    QString hostcentral = QString::fromLatin1(kHostCentralPadrao);  // `host_qov_ws`
    int portacentral = 19007;
    QString urlwebupload = QString::fromLatin1(kUrlWebUploadPadrao);
    QString constantechave = QString::fromLatin1(kConstanteChavePadrao);  // five characters
    QString pastatrabalho = QStringLiteral(".");  // the terminal's working folder ("temp" inside)
    // The embedded file service of an UPLOAD (`path.UPLOAD_Porta_Terminal`):
    // a port above 1024, which a terminal takes without privileges.
    int portaembutido = kPortaEmbutidoPadrao;
    QString enderecoembutido = QStringLiteral("0.0.0.0");
    int tempolimitems = 5000;  // to connect, and of silence while waiting for a reply
    // `path.Chave_Loja`: the shop key that signs every request to the file
    // service (see assinatura.h); empty: requests go unsigned, as to a file
    // service that has no key.
    QString chaveloja;
};

class Retaguarda {
  public:
    // A host name to its first IPv4 address "a.b.c.d"; empty when unknown.
    using Resolvedor = std::function<QString(const QString&)>;
    using TemInternet = std::function<bool()>;

    // What the link needs from the world; an empty member means the real one
    // (libcurl, the name resolver, the network's state).
    struct Ligacoes {
        std::shared_ptr<Transporte> transporte;
        Resolvedor resolvedor;
        TemInternet internet;
    };

    // `relogio` stamps the signatures and the central service's key.
    // REQUIRES: `relogio` outlives the link and its copies.
    Retaguarda(ConfiguracaoRetaguarda configuracao, const platform::Relogio& relogio,
               Ligacoes ligacoes = {});

    // The data folder: `path.dados` in remote mode, the shop database's
    // folder in local mode, or kPastaDadosPadrao when that is empty.
    static QString pastadados(bool local, const QString& dados, const QString& pastabanco);

    // ENVIO: stores `texto` (UTF-8) as `arquivo` in `pasta`. True when stored.
    bool enviaarquivo(const QString& texto, const QString& pasta, const QString& arquivo);
    // RECTXT: the file's text; empty when it does not exist or did not come.
    QString recebetexto(const QString& pasta, const QString& arquivo);
    // RECTXT for a file the terminal may write back (notes): tells a
    // failure from a missing file. Nothing when the reply did not come or
    // the service refused for another reason than a missing file; empty
    // when the file does not exist; otherwise the whole text, up to the
    // reply's last "</texto>", so a text holding that tag comes back whole.
    std::optional<QString> recebetextointeiro(const QString& pasta, const QString& arquivo);
    // ATIVO: the file service answers (always true in local mode).
    bool servidorativo();
    // PATH: the folder exists on the file service's side.
    bool pastaexiste(const QString& pasta);
    // UPLOAD: stores the local file `caminholocal` as `arquivo` in `pasta`.
    // Remote mode: a private copy of the file is served to the file service
    // by the embedded service while the request is under way.
    bool enviaparaservidor(const QString& pasta, const QString& arquivo,
                           const QString& caminholocal);
    // DOWNLOAD: fetches `arquivo` of `pasta` into working folder/temp/arquivo.
    // True when a non-empty file arrived; otherwise no such file is left.
    bool baixaarquivo(const QString& pasta, const QString& arquivo);
    QString arquivobaixado(const QString& arquivo) const;  // where baixaarquivo puts it

    // PART: fills `cliente` from the register when the service has the
    // CNPJ/CPF; otherwise leaves it as it was. True when filled.
    bool consultaparticipante(const QString& cnpj, TCadastro_cliente& cliente);
    // CADPART: registers `cliente`; the register's code, or "99999" when it
    // did not answer OK or the customer has no CNPJ/CPF (then nothing is sent).
    QString cadastraparticipante(const TCadastro_cliente& cliente);
    // CEP: the address of `cep` (`definido` false when not found, not
    // answered, or `cep` is empty - then nothing is sent). `uf` goes along
    // only when it names a Brazilian state.
    TEndereco consultacep(const QString& cep, const QString& uf);
    // The web copy of an authorised NFC-e: posts the file when the
    // workstation is on a network; true when the post completed.
    bool enviawebxml(const QString& caminho);

    // The request token of the central service: Base64 of the time
    // "zzzhhmmss", the constant and the date "yyyyddmm".
    QString chave() const;

    // Why the last operation failed without asking anyone (a refused name, a
    // local file that could not be read or written, a busy port); empty
    // when it did not, or when the peer's answer was the failure.
    QString ultimoerro() const { return erro_; }

  private:
    bool confere(const QString& pasta, const QString& arquivo);
    QString ipservidor();
    QString urlservidor(const QString& ip) const;
    Transporte::Cabecalhos assina(QByteArrayView metodo, const QString& url,
                                  const QByteArray& corpo, const QByteArray& envio = {}) const;
    QString pedearquivos(const QString& texto);
    QString pedecentral(const QString& texto);
    QString posta(const QString& url, const QString& texto,
                  const Transporte::Cabecalhos& extras = {});
    QString copiaprivada(const QString& origem);

    ConfiguracaoRetaguarda cfg_;
    std::shared_ptr<Transporte> transporte_;
    const platform::Relogio* relogio_;
    Resolvedor resolvedor_;
    TemInternet internet_;
    QString erro_;
};

}  // namespace balcora::link
