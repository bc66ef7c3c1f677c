#pragma once
// What an NFC-e operation needs to know before it starts: the workstation
// file "confnf.xml" (time-outs, attempts, the TLS setting), the shop's
// fiscal settings (`confignf`), the terminal's NFC-e settings (`path`) and,
// from them, `configuranfce`: the loaded certificate, the CSC, the
// environment, the state and the folders. Every NFC-e operation (build,
// voiding, consult, contingency send, cancellation, reprint) starts from a
// fresh `configuranfce`, so a setting changed meanwhile is seen at once.
//
// Secrets: the CSC token (`NFCE_token`), the certificate password
// (`Senha_Certificado_PFX`) and the mail password (`smtp_senha`) are never
// logged, shown nor put into a message. The certificate password is used for
// the load only: the configuration handed back no longer holds it.
//
// Plain values and functions; the file and database readers belong to the
// thread that owns the databases.

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

#include "data/database.h"
#include "fiscal/certificado.h"
#include "fiscal/qrcode.h"

namespace balcora::nfce {

// ---------------------------------------------------------------------------
// "confnf.xml": one record of the workstation's fiscal transport settings,
// kept as an XML file in the working folder:
//   <?xml version="1.0" encoding="UTF-8"?>
//   <confnf><AguardarConsultaRet>0</AguardarConsultaRet>…</confnf>
// The library choices (SSLCryptLib, SSLHttpLib, SSLLib, SSLXmlSignLib) are
// read and kept so the file keeps its meaning for the shop's other tools;
// this terminal always uses OpenSSL, libcurl and xmlsec1.
struct ConfNf {
    int AguardarConsultaRet = 0;          // ms before asking for a batch result
    bool AjustaAguardaConsultaRet = false;
    int IntervaloTentativas = 1000;       // ms between attempts of one request
    int Tentativas = 5;                   // attempts per request
    int TimeOut = 10000;                  // ms, per web-service request
    int SSLCryptLib = 3;
    int SSLHttpLib = 2;
    int SSLLib = 4;
    int SSLXmlSignLib = 4;
    int retentativas = 3;                 // resends of one note
    int NFCE_NFE_TLS_Protocolo = 4;       // 0 any … 5 TLS 1.2, 6 SSH 2; see tlsMinimo
};

inline constexpr char kArquivoConfnf[] = "confnf.xml";
// p11-kit's proxy, which loads every module the workstation has configured.
inline constexpr char kModuloPkcs11Padrao[] = "/usr/lib/x86_64-linux-gnu/p11-kit-proxy.so";

// The record written when the terminal finds no file.
ConfNf confnfPadrao();
// The record written when the company consult finds no file: other library
// choices and "any" TLS protocol (still raised to TLS 1.2 by tlsMinimo).
ConfNf confnfPadraoConsulta();

// `pastaTrabalho` + "/confnf.xml".
QString arquivoConfnf(const QString& pastaTrabalho);
// Writes the record (replacing the file). False when it could not.
bool gravaconfnf(const ConfNf& conf, const QString& arquivo);
// Reads the record. A missing file is written with `padrao` first. A field
// that is absent or not a number keeps its value from `padrao`; a file that
// is not XML reads as `padrao` and is left as it is (an operator's edit is
// never overwritten).
ConfNf leconfnf(const QString& pastaTrabalho, const ConfNf& padrao = confnfPadrao());
// The company consult's reading: the same, with the second default set.
inline ConfNf leconfnfConsulta(const QString& pastaTrabalho) {
    return leconfnf(pastaTrabalho, confnfPadraoConsulta());
}

// The lowest protocol the fiscal transport may accept. Whatever
// NFCE_NFE_TLS_Protocolo says (SSL 2 and 3, TLS 1.0 and 1.1 are broken and
// refused by the authorities; "any" and "SSH 2" are no floor at all), the
// floor is TLS 1.2: the transport sets CURLOPT_SSLVERSION to
// CURL_SSLVERSION_TLSv1_2 (OpenSSL: SSL_CTX_set_min_proto_version
// TLS1_2_VERSION) and lets the peers agree on anything newer.
enum class VersaoTls { Tls1_2 };
VersaoTls tlsMinimo(int NFCE_NFE_TLS_Protocolo);
// True when the setting asked for less than the floor (for a log line).
bool tlsElevado(int NFCE_NFE_TLS_Protocolo);

// ---------------------------------------------------------------------------
// The shop's fiscal settings, one row of `confignf` in `banco`. Columns not
// filled read as zero, false or empty.
struct ConfigNf {
    int operacao = 0;                 // 0 homologation, otherwise production
    QString serie;                    // certificate serial number (store mode)
    QString pastalogo;                // logo of the A4 DANFCe
    QString pasta;                    // folder of PDFs for e-mail
    int crt = 0;
    QString obs1, obs2, obs3, obs4;
    double tributos_nacionais = 0;
    QString NFCE_token;               // the CSC: secret, never logged or shown
    QString NFCE_id_token;            // its identifier ("000001")
    QString NFCE_Motivo_Cancelamento;
    bool NFCE_Emitir_Contingencia = false;
    int NFCe_Servicos_forma = 0;
    int NFCe_Despesas_forma = 0;
    QString NFCe_NCM_Servicos, NFCe_NCM_Despesas, NFCe_NCM_produtos;
    QString NFCE_ST_Cfop, NFCE_ST_Cst, NFCE_sem_ST_Cfop, NFCE_sem_ST_Cst;
    int NFCE_Serie = 0;
    QString smtp_host;
    int smtp_porta = 0;
    QString smtp_user;
    QString smtp_senha;               // secret
    QString smtp_cc;
    bool smtp_ssl = false, smtp_tls = false;

    fiscal::Csc csc() const { return {NFCE_id_token.trimmed(), NFCE_token.trimmed()}; }
    // 1 production, 2 homologation.
    int tpAmb() const { return operacao != 0 ? 1 : 2; }
};

ConfigNf confignfDaLinha(const data::Row& linha);
// The first `confignf` row; defaults when the table is empty.
ConfigNf leconfignf(data::Database& banco);

// ---------------------------------------------------------------------------
// The terminal's NFC-e settings, from the `path` row of `dblocal`.
struct PathNfce {
    int tipo_certificado = 0;             // 0 store (by serial number), otherwise a .pfx file
    QString Pasta_arquivo_PFX;            // the .pfx file
    QString Senha_Certificado_PFX;        // its password, or the token's PIN: secret
    // Store mode: the PKCS#11 module that reaches the workstation's tokens;
    // empty reads as kModuloPkcs11Padrao.
    QString Modulo_PKCS11;
    QString NFCe_Pasta_Logo;              // DANFCe logo file
    int NFCE_Modelo_de_DANFCE = 0;        // 0 80 mm, 1 A4, 2 ESC/POS
    bool nfce_preview = false;
    QString NFCE_Nome_impressora_padrao;
    int WQ_Largura_Danfce = 0;
    int NFCE_Avanco_Impressora_ESC_POS = 0;
    int NFCE_Modelo_de_Impressora_ESC_POS = 0;  // 0 Bematech … 5 Diebold
    bool nfce_segunda_via = false;
    bool WQ_Fechar_Tela_Documentos = false;
    bool NFCE_Processar_Pendecias_Automaticamente = false;
};

PathNfce pathnfceDaLinha(const data::Row& linha);
PathNfce lepathnfce(data::Database& dblocal);

// ---------------------------------------------------------------------------
// What an NFC-e operation works with. When `ok()` is false nothing may be
// built or sent: `erros` says why, one clear sentence each, for the operator.
struct ConfiguracaoNfce {
    ConfNf confnf;
    ConfigNf confignf;
    PathNfce path;  // Senha_Certificado_PFX already cleared

    std::shared_ptr<const fiscal::CertificadoLoja> certificado;
    fiscal::Csc csc;
    int versaoQrCode = 2;          // the state's QR code layout (usaQrCode)
    int tpAmb = 2;                 // 1 production, 2 homologation
    QString uf;                    // web-service state (`sistema.uf`)
    int cUF = 0;                   // its IBGE code; 0 when unknown
    QString pastaEsquemas;         // working folder + "/Schemas"
    QString pastaXml;              // working folder + "/xml"
    QString logo;                  // path.NFCe_Pasta_Logo when that file exists

    // Transport: from confnf, with the TLS floor applied.
    int timeOutMs = 10000;
    int tentativas = 5;
    int intervaloTentativasMs = 1000;
    int aguardarConsultaRetMs = 0;
    bool ajustaAguardaConsultaRet = false;
    int retentativas = 3;
    int tlsProtocolo = 4;          // as configured
    VersaoTls tlsMinimo = VersaoTls::Tls1_2;

    QStringList erros;
    bool ok() const { return erros.isEmpty(); }
    QString erro() const { return erros.join(u'\n'); }
};

// The certificate of the workstation's store with serial number `serie`
// (`tipo_certificado` 0). By default the store is the tokens reached by
// `path.Modulo_PKCS11`, with `path.Senha_Certificado_PFX` as the PIN.
using CarregaRepositorio = std::function<fiscal::CargaCertificado(const QString& serie)>;

struct FontesConfiguracao {
    ConfNf confnf;
    ConfigNf confignf;
    PathNfce path;
    QString uf;              // `sistema.uf`
    QString pastaTrabalho;
    CarregaRepositorio repositorio;  // empty: the PKCS#11 tokens
};

// Applies the settings: certificate, CSC, environment, state, folders,
// transport. Pre-checks (each gives one line of `erros`): the CSC and its id
// are filled; a certificate file is configured and loads (the load error as
// CertificadoLoja words it, never with the password); in store mode a serial
// number is configured and the store has it.
ConfiguracaoNfce configuranfce(FontesConfiguracao fontes);
// The QR code layout the state takes ("webservices.xml"): version 3 needs no
// CSC, so a missing CSC no longer keeps the notes from being built.
void usaQrCode(ConfiguracaoNfce& c, int versao);

// The same from the databases and the working folder: reads "confnf.xml"
// (creating it when missing), `confignf` and `sistema.uf` from `banco` and
// `path` from `dblocal`.
ConfiguracaoNfce configuranfce(data::Database& banco, data::Database& dblocal,
                               const QString& pastaTrabalho);

}  // namespace balcora::nfce
