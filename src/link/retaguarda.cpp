/*
 * Carries out the back-office operations for the terminal. Each file operation first checks its
 * names through confere, then either works on local folders or builds a protocol text, resolves
 * the file service's host, signs and posts it, and reads the reply's status. The central service's
 * operations post unsigned texts keyed by chave(). erro_ is shared state: confere and most entry
 * points clear it, and refused names, local failures, an unresolved host or a busy port set it. An
 * UPLOAD makes a private copy, serves it through the embedded service while the request runs, and
 * removes it afterwards.
 */
#include "link/retaguarda.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QMimeDatabase>
#include <QRandomGenerator>
#include <QSaveFile>
#include <QStringDecoder>
#include <QSysInfo>

#include "data/arquivos.h"
#include "data/textos.h"
#include "link/assinatura.h"
#include "link/protocolo.h"
#include "link/servicoembutido.h"
#include "platform/estacao.h"

Q_LOGGING_CATEGORY(lcRetaguarda, "balcora.link")

namespace balcora::link {

namespace {

// The code cadastraparticipante returns when nothing was registered.
constexpr char kCodigoSemCadastro[] = "99999";

// The 27 state codes, the Federal District included; compared trimmed and in any case, so " sp"
// passes.
bool ufvalida(const QString& uf) {
    static const QStringList ufs = {
        QStringLiteral("AC"), QStringLiteral("AL"), QStringLiteral("AM"), QStringLiteral("AP"),
        QStringLiteral("BA"), QStringLiteral("CE"), QStringLiteral("DF"), QStringLiteral("ES"),
        QStringLiteral("GO"), QStringLiteral("MA"), QStringLiteral("MG"), QStringLiteral("MS"),
        QStringLiteral("MT"), QStringLiteral("PA"), QStringLiteral("PB"), QStringLiteral("PE"),
        QStringLiteral("PI"), QStringLiteral("PR"), QStringLiteral("RJ"), QStringLiteral("RN"),
        QStringLiteral("RO"), QStringLiteral("RR"), QStringLiteral("RS"), QStringLiteral("SC"),
        QStringLiteral("SE"), QStringLiteral("SP"), QStringLiteral("TO")};
    return ufs.contains(uf.trimmed(), Qt::CaseInsensitive);
}

// Replies are UTF-8; a peer still answering in Latin-1 is read as such.
QString decodifica(const QByteArray& bytes) {
    // Strict UTF-8 first; one invalid sequence anywhere, such as a lone byte 0xE7, makes the whole
    // reply be read again as Latin-1.
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString t = utf8.decode(bytes);
    return utf8.hasError() ? QString::fromLatin1(bytes) : t;
}

// Exact match on the first status element: "ok", " OK" and kRespostaFalha's "FALHA" all count as
// failure.
bool statusok(const QString& resposta) {
    return valorxml(resposta, QStringLiteral("status")) == QLatin1String("OK");
}

QString empasta(const QString& pasta, const QString& arquivo) { return pasta + u'/' + arquivo; }

}  // namespace

// Each empty member of ligacoes is replaced by the real one; only the default libcurl transport is
// built with tempolimitems, so a supplied transport brings its own limits.
Retaguarda::Retaguarda(ConfiguracaoRetaguarda configuracao, const platform::Relogio& relogio,
                       Ligacoes ligacoes)
    : cfg_(std::move(configuracao)),
      transporte_(ligacoes.transporte ? std::move(ligacoes.transporte)
                                      : std::make_shared<TransporteCurl>(cfg_.tempolimitems)),
      relogio_(&relogio),
      resolvedor_(ligacoes.resolvedor ? std::move(ligacoes.resolvedor) : &platform::enderecoip),
      internet_(ligacoes.internet ? std::move(ligacoes.internet) : &platform::internetconectada) {}

// Picks by mode first, then falls back: in local mode an empty database folder gives
// kPastaDadosPadrao even when dados is set.
QString Retaguarda::pastadados(bool local, const QString& dados, const QString& pastabanco) {
    const QString p = local ? pastabanco : dados;
    return p.isEmpty() ? QString::fromLatin1(kPastaDadosPadrao) : p;
}

// Clears erro_ on entry, so each operation that starts here reports only its own failure. A null
// arquivo skips the file check, which is how pastaexiste checks a folder alone; an empty but
// non-null one is refused.
bool Retaguarda::confere(const QString& pasta, const QString& arquivo) {
    erro_.clear();
    if (!pastavalida(pasta)) {
        erro_ = QStringLiteral("Nome de pasta recusado: \"%1\"").arg(pasta);
    } else if (!arquivo.isNull() && !arquivovalido(arquivo)) {
        erro_ = QStringLiteral("Nome de arquivo recusado: \"%1\"").arg(arquivo);
    }
    if (!erro_.isEmpty()) qCWarning(lcRetaguarda).noquote() << erro_;
    return erro_.isEmpty();
}

// Sets erro_ on failure but leaves it alone on success.
QString Retaguarda::ipservidor() {
    // An empty host means the file service runs on this workstation.
    const QString host = cfg_.hostservidor.trimmed().isEmpty() ? QSysInfo::machineHostName()
                                                               : cfg_.hostservidor.trimmed();
    const QString ip = resolvedor_(host);
    if (ip.isEmpty()) {
        erro_ = QStringLiteral("Servidor de arquivos não encontrado: \"%1\"").arg(host);
        qCWarning(lcRetaguarda).noquote() << erro_;
    }
    return ip;
}

QString Retaguarda::urlservidor(const QString& ip) const {
    return QStringLiteral("http://%1:%2/").arg(ip).arg(cfg_.portaservidor);
}

// The announcement header goes on whether or not there is a shop key; only the signature needs the
// key. The signature covers the clock's seconds since the epoch, the method, the target, the hex
// digest of the body and the announcement.
Transporte::Cabecalhos Retaguarda::assina(QByteArrayView metodo, const QString& url,
                                          const QByteArray& corpo, const QByteArray& envio) const {
    Transporte::Cabecalhos c;
    if (!envio.isEmpty()) c << QByteArray(kCabecalhoEnvio) + ": " + envio;
    const QByteArray chave = normalizachave(cfg_.chaveloja);
    if (chave.isEmpty()) return c;
    // The target as the request line carries it: what follows "http://host:port".
    const QByteArray u = url.toUtf8();
    const qsizetype barra = u.indexOf('/', u.indexOf("://") + 3);
    const QByteArray alvo = barra < 0 ? QByteArray("/") : u.mid(barra);
    c << QByteArray(kCabecalhoAssinatura) + ": " +
             assinapedido(chave, relogio_->agora().toSecsSinceEpoch(), metodo, alvo, resumohex(corpo),
                          envio);
    return c;
}

QString Retaguarda::posta(const QString& url, const QString& texto,
                          const Transporte::Cabecalhos& extras) {
    // A transport failure or any reply that is not ok reads as kRespostaFalha, so statusok on it
    // is false.
    const RespostaHttp r = transporte_->postaformulario(url, codificaformulario(texto), extras);
    if (!r.ok()) {
        // Only an answer that arrived with 401 or 403 is logged as a warning with what to check;
        // every other failure is logged as information.
        if (r.chegou && (r.status == 401 || r.status == 403))
            qCWarning(lcRetaguarda).noquote()
                << QStringLiteral("o servidor de arquivos recusou o pedido (HTTP %1): confira a "
                                  "chave da loja (path.Chave_Loja), o relógio deste terminal e os "
                                  "endereços permitidos no serviço")
                       .arg(r.status);
        else
            qCInfo(lcRetaguarda).noquote() << "sem resposta de" << url << r.status << r.erro;
        return QString::fromLatin1(kRespostaFalha);
    }
    return decodifica(r.corpo);
}

QString Retaguarda::pedearquivos(const QString& texto) {
    const QString ip = ipservidor();
    if (ip.isEmpty()) return QString::fromLatin1(kRespostaFalha);
    const QString url = urlservidor(ip);
    // The signature's digest is taken over the same encoded body that posta hands to the
    // transport.
    return posta(url, texto, assina("POST", url, codificaformulario(texto)));
}

QString Retaguarda::pedecentral(const QString& texto) {
    // No name resolution and no signing: the central host goes into the URL as configured.
    return posta(QStringLiteral("http://%1:%2/").arg(cfg_.hostcentral).arg(cfg_.portacentral),
                 texto);
}

bool Retaguarda::enviaarquivo(const QString& texto, const QString& pasta, const QString& arquivo) {
    if (!confere(pasta, arquivo)) return false;
    if (cfg_.local) {
        // Local mode writes straight into the folder; in remote mode success means only an OK
        // status.
        if (data::gravatexto(texto, empasta(pasta, arquivo))) return true;
        erro_ = QStringLiteral("Não foi possível gravar \"%1\"").arg(empasta(pasta, arquivo));
        return false;
    }
    return statusok(pedearquivos(textoenvio(pasta, arquivo, texto)));
}

QString Retaguarda::recebetexto(const QString& pasta, const QString& arquivo) {
    if (!confere(pasta, arquivo)) return {};
    if (cfg_.local) return data::letexto(empasta(pasta, arquivo));
    const QString resposta = pedearquivos(textorectxt(pasta, arquivo));
    // valorxml stops at the first "</texto>"; recebetextointeiro reads to the last one.
    return statusok(resposta) ? valorxml(resposta, QStringLiteral("texto")) : QString();
}

std::optional<QString> Retaguarda::recebetextointeiro(const QString& pasta, const QString& arquivo) {
    if (!confere(pasta, arquivo)) return std::nullopt;
    if (cfg_.local) {
        const QString caminho = empasta(pasta, arquivo);
        // A missing file gives an empty text, not a failure; the open test then sets erro_ and
        // gives nothing for a file that exists but cannot be read.
        if (!QFileInfo::exists(caminho)) return QString();
        QFile f(caminho);
        if (!f.open(QIODevice::ReadOnly)) {
            erro_ = QStringLiteral("Não foi possível ler \"%1\"").arg(caminho);
            return std::nullopt;
        }
        return data::letexto(caminho);
    }
    const QString resposta = pedearquivos(textorectxt(pasta, arquivo));
    // Only the pair ERRO with "arquivo inexistente" becomes an empty text; FALHA from a lost reply
    // and any other refusal give nothing.
    if (!statusok(resposta)) {
        // The file service answers a missing file with this reason.
        if (valorxml(resposta, QStringLiteral("status")) == QLatin1String("ERRO") &&
            valorxml(resposta, QStringLiteral("msg")) == QLatin1String("arquivo inexistente"))
            return QString();
        return std::nullopt;
    }
    const QString abre = QStringLiteral("<texto>");
    const qsizetype i = resposta.indexOf(abre);
    // From the first "<texto>" to the last "</texto>", returned without unescaping; a missing tag,
    // or a last close before the open, gives an empty text.
    const qsizetype f = resposta.lastIndexOf(QStringLiteral("</texto>"));
    if (i < 0 || f < i + abre.size()) return QString();
    return resposta.mid(i + abre.size(), f - i - abre.size());
}

bool Retaguarda::servidorativo() {
    // Cleared here because this path does not go through confere.
    erro_.clear();
    if (cfg_.local) return true;
    return statusok(pedearquivos(textoativo()));
}

bool Retaguarda::pastaexiste(const QString& pasta) {
    // The null file name makes confere check the folder alone; local mode tests the folder as a
    // path from this process.
    if (!confere(pasta, QString())) return false;
    if (cfg_.local) return QFileInfo(pasta).isDir();
    return statusok(pedearquivos(textopath(pasta)));
}

QString Retaguarda::copiaprivada(const QString& origem) {
    // Only this copy is ever served, under a name nobody can guess, in a
    // folder only this user can read.
    const QString pasta = QDir(cfg_.pastatrabalho).absoluteFilePath(QStringLiteral("temp/envio"));
    // The folder is limited to its owner (read, write, search); failing to make or restrict it
    // stops the upload.
    if (!QDir().mkpath(pasta) ||
        !QFile::setPermissions(pasta, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner)) {
        erro_ = QStringLiteral("Não foi possível criar a pasta \"%1\"").arg(pasta);
        return {};
    }
    // The copy's full path travels as the origem of the UPLOAD text, so it must pass the same
    // check as any folder name; a working folder holding "&" or ".." stops here.
    if (!pastavalida(pasta)) {
        erro_ = QStringLiteral("Nome de pasta recusado: \"%1\"").arg(pasta);
        return {};
    }
    // Copies left by an upload that never finished (the program stopped
    // half-way) go now: one upload at a time uses this folder.
    for (const QString& velha : QDir(pasta).entryList(QDir::Files | QDir::Hidden))
        QFile::remove(empasta(pasta, velha));
    // Four 32-bit random words, each written as 8 zero-padded hex digits, give a 32-character name
    // with no extension.
    quint32 sorteio[4];
    QRandomGenerator::system()->fillRange(sorteio);
    QString nome;
    for (quint32 n : sorteio) nome += QStringLiteral("%1").arg(n, 8, 16, QLatin1Char('0'));
    const QString copia = empasta(pasta, nome);
    QFile f(origem);
    // The whole source is read into memory and written out as the copy; either failure is reported
    // against the source.
    if (!f.open(QIODevice::ReadOnly) || !data::gravabytes(f.readAll(), copia)) {
        erro_ = QStringLiteral("Não foi possível ler \"%1\"").arg(origem);
        return {};
    }
    // Owner read and write only; the result is not checked.
    QFile::setPermissions(copia, QFile::ReadOwner | QFile::WriteOwner);
    return copia;
}

bool Retaguarda::enviaparaservidor(const QString& pasta, const QString& arquivo,
                                   const QString& caminholocal) {
    if (!confere(pasta, arquivo)) return false;
    if (cfg_.local) {
        QFile f(caminholocal);
        if (f.open(QIODevice::ReadOnly) && data::gravabytes(f.readAll(), empasta(pasta, arquivo)))
            return true;
        erro_ = QStringLiteral("Não foi possível copiar \"%1\"").arg(caminholocal);
        return false;
    }
    // The host is resolved before the copy is made, so an unknown host leaves no copy behind.
    const QString ip = ipservidor();
    if (ip.isEmpty()) return false;
    const QString copia = copiaprivada(caminholocal);
    if (copia.isEmpty()) return false;
    // What the file service is to receive, so that it takes nothing else.
    AnuncioEnvio anuncio;
    {
        QFile f(copia);
        if (!f.open(QIODevice::ReadOnly)) {
            QFile::remove(copia);
            erro_ = QStringLiteral("Não foi possível ler \"%1\"").arg(copia);
            return false;
        }
        // Size and digest come from the copy's own bytes, the ones the embedded service will
        // serve.
        const QByteArray bytes = f.readAll();
        anuncio.tamanho = bytes.size();
        anuncio.resumo = resumohex(bytes);
        // The type is guessed from the source's name by extension alone, since the copy's random
        // name has none.
        anuncio.tipo = QMimeDatabase()
                           .mimeTypeForFile(caminholocal, QMimeDatabase::MatchExtension)
                           .name()
                           .toLatin1();
    }
    bool ok = false;
    {
        // Scoped so the embedded service is destroyed before the copy is removed; it starts with
        // the copy, the file service's address and the type.
        ServicoArquivosEmbutido servico(cfg_.portaembutido, cfg_.enderecoembutido);
        if (servico.inicia(copia, ip, anuncio.tipo)) {
            const QString url = urlservidor(ip);
            const QString texto = textoupload(pasta, arquivo, copia);
            // The announcement rides in the signed headers, tying the size, digest and type to
            // this request.
            ok = statusok(
                posta(url, texto, assina("POST", url, codificaformulario(texto), anuncio.texto())));
            servico.para();
        } else {
            erro_ = QStringLiteral(
                        "Não foi possível abrir a porta %1 para o envio (ocupada ou sem permissão)")
                        .arg(cfg_.portaembutido);
            qCWarning(lcRetaguarda).noquote() << erro_;
        }
    }
    // Reached on both outcomes, so once made the copy does not outlive the call; the read failure
    // above removes it itself.
    QFile::remove(copia);
    return ok;
}

QString Retaguarda::arquivobaixado(const QString& arquivo) const {
    return QDir(cfg_.pastatrabalho).absoluteFilePath(QStringLiteral("temp/") + arquivo);
}

bool Retaguarda::baixaarquivo(const QString& pasta, const QString& arquivo) {
    if (!confere(pasta, arquivo)) return false;
    // Only the file name picks the destination, so the same name fetched from two folders lands on
    // one path.
    const QString destino = arquivobaixado(arquivo);
    QDir().mkpath(QFileInfo(destino).path());
    QByteArray conteudo;
    if (cfg_.local) {
        QFile f(empasta(pasta, arquivo));
        if (f.open(QIODevice::ReadOnly)) conteudo = f.readAll();
    } else if (const QString ip = ipservidor(); !ip.isEmpty()) {
        // DOWNLOAD goes as a GET with the encoded text as query; it is signed with an empty body,
        // and the query is part of the signed target.
        const QString url = urlservidor(ip) + u'?' +
                            QString::fromLatin1(codificaformulario(textodownload(pasta, arquivo)));
        const RespostaHttp r = transporte_->busca(url, assina("GET", url, {}));
        // Only a real answer counts: an error page is not the file.
        if (r.chegou && r.status == 200) conteudo = r.corpo;
    }
    // Empty content counts as failure, whether the file was empty, unreadable or no 200 came; the
    // destination is then removed, so no earlier download is left under that name.
    if (!conteudo.isEmpty() && data::gravabytes(conteudo, destino)) return true;
    QFile::remove(destino);
    return false;
}

QString Retaguarda::chave() const {
    const QDateTime agora = relogio_->agora();
    // At 14:05:09.123 the text begins "123140509", then the constant, then year, day and month;
    // its UTF-8 bytes are Base64-encoded.
    const QString t = agora.time().toString(QStringLiteral("zzzhhmmss")) + cfg_.constantechave +
                      agora.date().toString(QStringLiteral("yyyyddMM"));
    return QString::fromLatin1(t.toUtf8().toBase64());
}

bool Retaguarda::consultaparticipante(const QString& cnpj, TCadastro_cliente& cliente) {
    erro_.clear();
    const QString r = pedecentral(textopart(chave(), cnpj));
    // Nothing of cliente is touched until the reply's status is OK.
    if (!statusok(r)) return false;
    // Each value is the first element of that name, unescaped; a missing element gives an empty
    // field.
    const auto v = [&r](const char* e) { return desescapaxml(valorxml(r, QString::fromLatin1(e))); };
    bool numero = false;
    // A code that is not a number becomes 0.
    const int codigo = v("codigo").trimmed().toInt(&numero);
    cliente.codigo = numero ? codigo : 0;
    cliente.cnpj = v("cnpj");
    cliente.nome = v("xNome");
    cliente.fantasia = v("xFant");
    cliente.endereco = v("xLgr");
    cliente.numero = v("nro");
    cliente.complemento = v("xCpl");
    cliente.bairro = v("xBairro");
    cliente.cidade = v("xMun");
    cliente.uf = v("UF");
    cliente.cep = v("CEP");
    cliente.fone = v("fone");
    // Formatting a state registration by its state's mask only adds
    // punctuation, and the digits are what is kept: so the digits, whatever
    // the state and whether or not the number fits its mask.
    cliente.ie = data::somentenumeros(v("IE"));
    return true;
}

QString Retaguarda::cadastraparticipante(const TCadastro_cliente& c) {
    erro_.clear();
    // A blank CNPJ/CPF returns the no-register code without sending anything.
    if (c.cnpj.trimmed().isEmpty()) return QString::fromLatin1(kCodigoSemCadastro);
    const auto el = [](const char* nome, const QString& valor) {
        const QString n = QString::fromLatin1(nome);
        // Escaped: a name like "M&M" or "<LOJA>" must not break the request.
        return u'<' + n + u'>' + escapaxml(valor) + QStringLiteral("</") + n + u'>';
    };
    const QString texto = QStringLiteral("<qov><req><chave>") + chave() +
                          QStringLiteral("</chave><tpreq>CADPART</tpreq>") + el("cnpj", c.cnpj) +
                          el("xNome", c.nome) + el("xFant", c.fantasia) + el("xLgr", c.endereco) +
                          el("nro", c.numero) + el("xCpl", c.complemento) +
                          el("xBairro", c.bairro) + el("xMun", c.cidade) + el("UF", c.uf) +
                          el("CEP", c.cep) + el("fone", c.fone) + el("IE", c.ie) +
                          QStringLiteral("</req></qov>");
    const QString r = pedecentral(texto);
    // The code is returned as the reply carries it, not unescaped.
    return statusok(r) ? valorxml(r, QStringLiteral("codigo"))
                       : QString::fromLatin1(kCodigoSemCadastro);
}

TEndereco Retaguarda::consultacep(const QString& cep, const QString& uf) {
    erro_.clear();
    TEndereco e;
    // A blank CEP returns an unfilled TEndereco without sending anything.
    if (cep.trimmed().isEmpty()) return e;
    // The state is sent only when ufvalida accepts it; otherwise the CEP goes alone.
    const QString r = pedecentral(textocep(chave(), cep, ufvalida(uf) ? uf : QString()));
    if (!statusok(r)) return e;
    const auto v = [&r](const char* nome) { return desescapaxml(valorxml(r, QString::fromLatin1(nome))); };
    // definido is set once the status is OK, even if every field then comes back empty.
    e.definido = true;
    e.cep = v("CEP");
    e.logradouro = v("xLgr");
    e.numero = v("nro");
    e.complemento = v("xCpl");
    e.bairro = v("xBairro");
    e.cidade = v("xMun");
    e.uf = v("UF");
    e.latitude = v("latitude");
    e.longitude = v("longitude");
    return e;
}

bool Retaguarda::enviawebxml(const QString& caminho) {
    erro_.clear();
    // Without a network it gives false and posts nothing; otherwise the file goes as the form
    // field "arquivo", typed text/xml.
    if (!internet_()) return false;
    return transporte_
        ->postaarquivo(cfg_.urlwebupload, QStringLiteral("arquivo"), QStringLiteral("text/xml"),
                       caminho)
        .ok();
}

}  // namespace balcora::link
