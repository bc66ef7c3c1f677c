#pragma once
// The messages of the NF-e/NFC-e web services (layout 4.00) and the
// authority's answers, plus the processed files kept after an answer.
//
// Requests (what travels inside `nfeDadosMsg`, UTF-8, no XML declaration,
// no whitespace between tags):
//   enviNFe 4.00       idLote, indSinc 1, the signed NFe as it is
//   consReciNFe 4.00   tpAmb, nRec
//   consSitNFe 4.00    tpAmb, xServ CONSULTAR, chNFe
//   consStatServ 4.00  tpAmb, cUF, xServ STATUS
//   inutNFe 4.00       infInut (Id "ID" + 41 digits), signed
//   envEvento 1.00     idLote, one evento 110111 (cancellation), infEvento signed
//
// Processed files: the signed document exactly as it was sent, followed by
// the authority's answer group, inside the layout's wrapper:
//   nfeProc 4.00       NFe + protNFe
//   procEventoNFe 1.00 evento + retEvento
//   ProcInutNFe 4.00   inutNFe + retInutNFe
// Each begins with <?xml version="1.0" encoding="UTF-8"?> and has no other
// whitespace of its own, so the same inputs always give the same bytes.
//
// Pure functions; any thread.

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include "fiscal/nota.h"

namespace balcora::fiscal {

class CertificadoLoja;

// The document without its XML declaration and without blank space at
// either end.
QByteArray semDeclaracao(const QByteArray& xml);

QByteArray enviNFe(const QByteArray& nfeAssinada, qint64 idLote);
QByteArray consReciNFe(int tpAmb, const QString& nRec);
QByteArray consSitNFe(int tpAmb, const QString& chNFe);
QByteArray consStatServ(int tpAmb, int cUF);

struct MensagemAssinada {
    QByteArray xml;       // the whole request
    QByteArray assinado;  // the signed group as sent (inutNFe, or evento)
    QString id;           // its Id
    QString erro;         // for the operator; empty when built
    bool ok() const { return erro.isEmpty(); }
};

// The voiding of numbers nNFIni..nNFFin of one series.
struct PedidoInutilizacao {
    int tpAmb = 2;
    int cUF = 0;
    int ano = 0;   // two digits (the year of the request)
    QString CNPJ;  // digits
    int mod = 65;
    int serie = 1;
    qint64 nNFIni = 0, nNFFin = 0;
    QString xJust;  // 15 to 255 characters
};
// "ID" + cUF(2) + ano(2) + CNPJ(14) + mod(2) + serie(3) + nNFIni(9) + nNFFin(9).
QString idInutilizacao(const PedidoInutilizacao& p);
MensagemAssinada inutNFe(const PedidoInutilizacao& p, const CertificadoLoja& certificado);

// The cancellation event (110111) of one authorised note.
struct EventoCancelamento {
    qint64 idLote = 0;
    int cOrgao = 0;  // the note's cUF
    int tpAmb = 2;
    QString CNPJ;  // digits
    QString chNFe;
    QDateTime dhEvento;
    int nSeqEvento = 1;
    QString nProt;
    QString xJust;  // 15 to 255 characters
};
// "ID" + "110111" + chNFe + nSeqEvento in 2 digits.
QString idEventoCancelamento(const EventoCancelamento& e);
MensagemAssinada envEventoCancelamento(const EventoCancelamento& e,
                                       const CertificadoLoja& certificado);

// What an answer says. `cStat`/`xMotivo` are the answer's own status (for
// retInutNFe those of infInut). `prot` is the note's protocol when the
// answer carries a protNFe (retEnviNFe processed synchronously,
// retConsReciNFe, retConsSitNFe), `protXml` that group as received. The
// event answer's outcome is in `evento*` (retEvento/infEvento).
struct RetornoSefaz {
    QString raiz;  // the answer's root element
    int tpAmb = 0;
    QString verAplic;
    int cStat = 0;
    QString xMotivo;
    int cUF = 0;
    QDateTime dhRecbto;
    QString nRec;  // retEnviNFe processed asynchronously
    int tMed = 0;
    QString nProt;  // retInutNFe
    Protocolo prot;
    QString xMsg;  // the authority's message for the consumer (infProt/xMsg)
    QByteArray protXml;
    int eventoCStat = 0;
    QString eventoXMotivo, eventoNProt;
    QByteArray retEventoXml;
    QByteArray xml;  // the whole answer as received
    QString erro;    // not an answer of the layout; empty when read
    bool ok() const { return erro.isEmpty(); }
};
RetornoSefaz leRetorno(const QByteArray& xml);

QByteArray procNFe(const QByteArray& nfeAssinada, const QByteArray& protNFe);
QByteArray procEventoNFe(const QByteArray& evento, const QByteArray& retEvento);
QByteArray procInutNFe(const QByteArray& inutNFe, const QByteArray& retInutNFe);

}  // namespace balcora::fiscal
