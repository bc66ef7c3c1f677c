/*
 * Assembles the NFC-e configuration from the confnf.xml file in the work folder, the confignf row
 * of the main database, the path row of the local database and the company's UF. `leconfnf`
 * creates the file from defaults when it is absent and otherwise overlays the known elements on
 * those defaults, while `gravaconfnf` writes the same fields in the fixed order given by the
 * kAntes and kDepois tables. `configuranfce` copies the timing and TLS settings, loads the
 * certificate from a file, a repository or a token, and collects each missing piece as a message
 * in `erros` instead of failing. The PFX password is cleared from the returned copy.
 */
#include "nfce/configuracao.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include "data/arquivos.h"
#include "fiscal/chave.h"

Q_LOGGING_CATEGORY(lcConfiguracaoNfce, "balcora.nfce")

namespace balcora::nfce {

namespace {
// One shared text because `usaQrCode` removes it by exact match before deciding whether to add it
// again.
constexpr char kSemCsc[] = "O CSC da NFC-e (identificador e código) não está configurado !";
}  // namespace

namespace {

// The fields of the record in file order, with where each lives in ConfNf.
struct CampoInteiro {
    const char* nome;
    // Pointer to member, so one table drives both the writing and the reading of each integer
    // field.
    int ConfNf::*campo;
};
// The tables sit on either side of the one boolean field, so the file lists AguardarConsultaRet,
// then AjustaAguardaConsultaRet, then the rest in this order.
constexpr CampoInteiro kAntes[] = {{"AguardarConsultaRet", &ConfNf::AguardarConsultaRet}};
constexpr CampoInteiro kDepois[] = {
    {"IntervaloTentativas", &ConfNf::IntervaloTentativas},
    {"Tentativas", &ConfNf::Tentativas},
    {"TimeOut", &ConfNf::TimeOut},
    {"SSLCryptLib", &ConfNf::SSLCryptLib},
    {"SSLHttpLib", &ConfNf::SSLHttpLib},
    {"SSLLib", &ConfNf::SSLLib},
    {"SSLXmlSignLib", &ConfNf::SSLXmlSignLib},
    {"retentativas", &ConfNf::retentativas},
    {"NFCE_NFE_TLS_Protocolo", &ConfNf::NFCE_NFE_TLS_Protocolo},
};
constexpr char kAjusta[] = "AjustaAguardaConsultaRet";
constexpr char kRaiz[] = "confnf";

QString texto(const data::Row& r, const char* coluna) {
    return r.value(QString::fromLatin1(coluna)).toString();
}
int inteiro(const data::Row& r, const char* coluna) {
    return r.value(QString::fromLatin1(coluna)).toInt();
}
bool logico(const data::Row& r, const char* coluna) {
    return r.value(QString::fromLatin1(coluna)).toBool();
}

}  // namespace

ConfNf confnfPadrao() { return ConfNf{}; }

// Differs from confnfPadrao only in the four library selectors and the TLS protocol field; the
// timing fields keep their defaults.
ConfNf confnfPadraoConsulta() {
    ConfNf c;
    c.SSLCryptLib = 2;
    c.SSLHttpLib = 4;
    c.SSLLib = 3;
    c.SSLXmlSignLib = 3;
    c.NFCE_NFE_TLS_Protocolo = 0;
    return c;
}

QString arquivoConfnf(const QString& pastaTrabalho) {
    return QDir(pastaTrabalho).filePath(QString::fromLatin1(kArquivoConfnf));
}

bool gravaconfnf(const ConfNf& conf, const QString& arquivo) {
    QByteArray bytes;
    QXmlStreamWriter w(&bytes);
    w.setAutoFormatting(true);
    w.writeStartDocument();
    w.writeStartElement(QString::fromLatin1(kRaiz));
    for (const CampoInteiro& c : kAntes)
        w.writeTextElement(QString::fromLatin1(c.nome), QString::number(conf.*c.campo));
    w.writeTextElement(QString::fromLatin1(kAjusta),
                       conf.AjustaAguardaConsultaRet ? QStringLiteral("true") : QStringLiteral("false"));
    for (const CampoInteiro& c : kDepois)
        w.writeTextElement(QString::fromLatin1(c.nome), QString::number(conf.*c.campo));
    w.writeEndElement();
    w.writeEndDocument();
    return data::gravabytes(bytes, arquivo);
}

ConfNf leconfnf(const QString& pastaTrabalho, const ConfNf& padrao) {
    const QString arquivo = arquivoConfnf(pastaTrabalho);
    // A missing file is created from `padrao` so one exists to edit later; a failed write is only
    // logged and the defaults are still returned.
    if (!QFileInfo::exists(arquivo)) {
        if (!gravaconfnf(padrao, arquivo))
            qCWarning(lcConfiguracaoNfce).noquote() << "não foi possível criar" << arquivo;
        return padrao;
    }
    QFile f(arquivo);
    if (!f.open(QIODevice::ReadOnly)) {
        qCWarning(lcConfiguracaoNfce).noquote() << "não foi possível ler" << arquivo;
        return padrao;
    }
    ConfNf c = padrao;
    QXmlStreamReader r(&f);
    // A file with another root element is ignored as a whole rather than merged.
    if (!r.readNextStartElement() || r.name() != QLatin1String(kRaiz)) {
        qCWarning(lcConfiguracaoNfce).noquote() << arquivo << "não é um confnf.xml; valores padrão";
        return padrao;
    }
    while (r.readNextStartElement()) {
        const QString nome = r.name().toString();
        // SkipChildElements keeps a nested element from stopping the loop, and trimming lets
        // padded numbers still parse.
        const QString valor = r.readElementText(QXmlStreamReader::SkipChildElements).trimmed();
        if (nome == QLatin1String(kAjusta)) {
            // Accepts true or false in any case, or 1 or 0; any other value leaves the setting
            // from `padrao`.
            if (valor.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 || valor == u'1')
                c.AjustaAguardaConsultaRet = true;
            else if (valor.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0 || valor == u'0')
                c.AjustaAguardaConsultaRet = false;
            continue;
        }
        // An unknown element matches no entry and is skipped; a value that is not an integer, e.g.
        // "abc" for Tentativas, keeps the default.
        const auto aplica = [&](const auto& lista) {
            for (const CampoInteiro& campo : lista) {
                if (nome != QLatin1String(campo.nome)) continue;
                bool ok = false;
                const int n = valor.toInt(&ok);
                if (ok) c.*campo.campo = n;
            }
        };
        aplica(kAntes);
        aplica(kDepois);
    }
    // A parse error partway keeps the fields read before it, takes the rest from `padrao`, and is
    // only logged.
    if (r.hasError()) {
        qCWarning(lcConfiguracaoNfce).noquote()
            << arquivo << "com erro na linha" << r.lineNumber() << ":" << r.errorString();
    }
    return c;
}

// Whatever the stored protocol, the minimum returned is TLS 1.2.
VersaoTls tlsMinimo(int) { return VersaoTls::Tls1_2; }

// True for every value but 5, which makes `configuranfce` log that the stored setting was raised
// to the minimum.
bool tlsElevado(int protocolo) { return protocolo != 5; }

ConfigNf confignfDaLinha(const data::Row& r) {
    ConfigNf c;
    c.operacao = inteiro(r, "operacao");
    c.serie = texto(r, "serie");
    c.pastalogo = texto(r, "pastalogo");
    c.pasta = texto(r, "pasta");
    c.crt = inteiro(r, "crt");
    c.obs1 = texto(r, "obs1");
    c.obs2 = texto(r, "obs2");
    c.obs3 = texto(r, "obs3");
    c.obs4 = texto(r, "obs4");
    c.tributos_nacionais = r.value(QStringLiteral("tributos_nacionais")).toDouble();
    c.NFCE_token = texto(r, "NFCE_token");
    c.NFCE_id_token = texto(r, "NFCE_id_token");
    c.NFCE_Motivo_Cancelamento = texto(r, "NFCE_Motivo_Cancelamento");
    c.NFCE_Emitir_Contingencia = logico(r, "NFCE_Emitir_Contingencia");
    c.NFCe_Servicos_forma = inteiro(r, "NFCe_Servicos_forma");
    c.NFCe_Despesas_forma = inteiro(r, "NFCe_Despesas_forma");
    c.NFCe_NCM_Servicos = texto(r, "NFCe_NCM_Servicos");
    c.NFCe_NCM_Despesas = texto(r, "NFCe_NCM_Despesas");
    c.NFCe_NCM_produtos = texto(r, "NFCe_NCM_produtos");
    c.NFCE_ST_Cfop = texto(r, "NFCE_ST_Cfop");
    c.NFCE_ST_Cst = texto(r, "NFCE_ST_Cst");
    c.NFCE_sem_ST_Cfop = texto(r, "NFCE_sem_ST_Cfop");
    c.NFCE_sem_ST_Cst = texto(r, "NFCE_sem_ST_Cst");
    c.NFCE_Serie = inteiro(r, "NFCE_Serie");
    c.smtp_host = texto(r, "smtp_host");
    c.smtp_porta = inteiro(r, "smtp_porta");
    c.smtp_user = texto(r, "smtp_user");
    c.smtp_senha = texto(r, "smtp_senha");
    c.smtp_cc = texto(r, "smtp_cc");
    c.smtp_ssl = logico(r, "smtp_ssl");
    c.smtp_tls = logico(r, "smtp_tls");
    return c;
}

ConfigNf leconfignf(data::Database& banco) {
    const auto linha = banco.selectOne(QStringLiteral("SELECT * FROM confignf LIMIT 1"));
    return linha ? confignfDaLinha(*linha) : ConfigNf{};
}

PathNfce pathnfceDaLinha(const data::Row& r) {
    PathNfce p;
    p.tipo_certificado = inteiro(r, "tipo_certificado");
    p.Pasta_arquivo_PFX = texto(r, "Pasta_arquivo_PFX");
    p.Senha_Certificado_PFX = texto(r, "Senha_Certificado_PFX");
    p.Modulo_PKCS11 = texto(r, "Modulo_PKCS11").trimmed();
    p.NFCe_Pasta_Logo = texto(r, "NFCe_Pasta_Logo");
    p.NFCE_Modelo_de_DANFCE = inteiro(r, "NFCE_Modelo_de_DANFCE");
    p.nfce_preview = logico(r, "nfce_preview");
    p.NFCE_Nome_impressora_padrao = texto(r, "NFCE_Nome_impressora_padrao");
    p.WQ_Largura_Danfce = inteiro(r, "WQ_Largura_Danfce");
    p.NFCE_Avanco_Impressora_ESC_POS = inteiro(r, "NFCE_Avanco_Impressora_ESC_POS");
    p.NFCE_Modelo_de_Impressora_ESC_POS = inteiro(r, "NFCE_Modelo_de_Impressora_ESC_POS");
    p.nfce_segunda_via = logico(r, "nfce_segunda_via");
    p.WQ_Fechar_Tela_Documentos = logico(r, "WQ_Fechar_Tela_Documentos");
    p.NFCE_Processar_Pendecias_Automaticamente =
        logico(r, "NFCE_Processar_Pendecias_Automaticamente");
    return p;
}

PathNfce lepathnfce(data::Database& dblocal) {
    const auto linha = dblocal.selectOne(QStringLiteral("SELECT * FROM path"));
    return linha ? pathnfceDaLinha(*linha) : PathNfce{};
}

namespace {

fiscal::CargaCertificado carregaCertificado(const FontesConfiguracao& f) {
    // A nonzero type loads a PFX file named in the path row; zero uses the certificate series from
    // confignf, looked up through `repositorio` when one is given and otherwise on a PKCS#11
    // token.
    if (f.path.tipo_certificado != 0) {
        const QString arquivo = f.path.Pasta_arquivo_PFX.trimmed();
        if (arquivo.isEmpty()) {
            fiscal::CargaCertificado c;
            c.falha = fiscal::CargaCertificado::ArquivoAusente;
            c.erro = QStringLiteral("O arquivo do certificado digital não está configurado !");
            return c;
        }
        QByteArray senha = f.path.Senha_Certificado_PFX.toUtf8();
        fiscal::CargaCertificado c = fiscal::CertificadoLoja::carregaArquivo(arquivo, senha);
        // The password copy is overwritten with zeros once the load returns, so it does not stay
        // in this buffer.
        senha.fill('\0');
        return c;
    }
    const QString serie = f.confignf.serie.trimmed();
    fiscal::CargaCertificado c;
    // Preset so a blank series reports the missing-file kind of failure; the other branches
    // replace the whole result.
    c.falha = fiscal::CargaCertificado::ArquivoAusente;
    if (serie.isEmpty()) {
        c.erro = QStringLiteral("O número de série do certificado digital não está configurado !");
    } else if (f.repositorio) {
        c = f.repositorio(serie);
    } else {
        const QString modulo = f.path.Modulo_PKCS11.trimmed();
        QByteArray pin = f.path.Senha_Certificado_PFX.toUtf8();
        c = fiscal::CertificadoLoja::carregaToken(
            modulo.isEmpty() ? QString::fromLatin1(kModuloPkcs11Padrao) : modulo, serie, pin);
        pin.fill('\0');
    }
    return c;
}

}  // namespace

void usaQrCode(ConfiguracaoNfce& c, int versao) {
    // Any version other than 3 becomes 2, e.g. 0 or 1 gives 2. The CSC message is removed first so
    // repeated calls never list it twice, and it goes to the front only for version 2 with an
    // empty CSC.
    c.versaoQrCode = versao == 3 ? 3 : 2;
    c.erros.removeAll(QString::fromUtf8(kSemCsc));
    if (c.versaoQrCode == 2 && c.csc.vazio()) c.erros.prepend(QString::fromUtf8(kSemCsc));
}

ConfiguracaoNfce configuranfce(FontesConfiguracao f) {
    ConfiguracaoNfce c;
    c.confnf = f.confnf;
    c.confignf = f.confignf;
    c.csc = f.confignf.csc();
    c.tpAmb = f.confignf.tpAmb();
    c.uf = f.uf.trimmed().toUpper();
    c.cUF = fiscal::codigoUF(c.uf);
    const QDir pasta(f.pastaTrabalho);
    c.pastaEsquemas = pasta.filePath(QStringLiteral("Schemas"));
    c.pastaXml = pasta.filePath(QStringLiteral("xml"));
    const QString logo = f.path.NFCe_Pasta_Logo.trimmed();
    // The logo is kept only when the path names an existing file; otherwise `c.logo` stays at its
    // default.
    if (!logo.isEmpty() && QFileInfo(logo).isFile()) c.logo = logo;

    c.timeOutMs = f.confnf.TimeOut;
    c.tentativas = f.confnf.Tentativas;
    c.intervaloTentativasMs = f.confnf.IntervaloTentativas;
    c.aguardarConsultaRetMs = f.confnf.AguardarConsultaRet;
    c.ajustaAguardaConsultaRet = f.confnf.AjustaAguardaConsultaRet;
    c.retentativas = f.confnf.retentativas;
    c.tlsProtocolo = f.confnf.NFCE_NFE_TLS_Protocolo;
    c.tlsMinimo = tlsMinimo(c.tlsProtocolo);
    if (tlsElevado(c.tlsProtocolo))
        qCDebug(lcConfiguracaoNfce) << "NFCE_NFE_TLS_Protocolo" << c.tlsProtocolo
                                   << "elevado ao mínimo TLS 1.2";

    // Problems are collected rather than returned early, so one call lists every missing setting.
    if (c.csc.vazio()) c.erros << QString::fromUtf8(kSemCsc);
    if (c.cUF == 0)
        c.erros << QStringLiteral("A UF da empresa não está configurada !");

    const fiscal::CargaCertificado carga = carregaCertificado(f);
    if (carga.ok()) {
        c.certificado = carga.certificado;
    } else if (f.path.tipo_certificado != 0 ? !f.path.Pasta_arquivo_PFX.trimmed().isEmpty()
                                            : !f.confignf.serie.trimmed().isEmpty()) {
        c.erros << QStringLiteral("Não foi possível carregar o certificado digital: ") + carga.erro;
    } else {
        c.erros << carga.erro;
    }
    c.path = f.path;
    // The password is dropped from the kept copy of the path row, so the returned configuration
    // does not carry it.
    c.path.Senha_Certificado_PFX.clear();
    return c;
}

ConfiguracaoNfce configuranfce(data::Database& banco, data::Database& dblocal,
                               const QString& pastaTrabalho) {
    FontesConfiguracao f;
    f.confnf = leconfnf(pastaTrabalho);
    f.confignf = leconfignf(banco);
    f.path = lepathnfce(dblocal);
    // Only the first row of `sistema` is read for the UF.
    f.uf = banco.scalar(QStringLiteral("SELECT uf FROM sistema LIMIT 1")).toString();
    f.pastaTrabalho = pastaTrabalho;
    return configuranfce(std::move(f));
}

}  // namespace balcora::nfce
