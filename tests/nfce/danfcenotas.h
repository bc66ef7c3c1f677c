#pragma once
// Notes for the DANFCe tests, read from the fiscal tests' hand-built note and
// completed with what printing needs (QR code, consult address, protocol),
// and a printer output that records what it was given.

#include <QByteArray>
#include <QList>
#include <QString>

#include "fiscal/nota.h"
#include "printing/saida.h"

namespace danfceteste {

// The hand-built note (São Paulo, homologation unless `tpAmb` 1) with its
// real QR code text for the test CSC, the consult address and, for a normal
// emission, the authority's protocol. `itens` repeats the one item.
balcora::fiscal::Nota nota(int tpEmis = 1, int tpAmb = 2, int itens = 1);

inline constexpr auto kUrlChave = "https://www.homologacao.nfce.fazenda.sp.gov.br/consulta";

struct Envio {
    QString impressora, trabalho;
    QByteArray bytes;
};

class SaidaGravada : public balcora::printing::SaidaImpressora {
  public:
    balcora::printing::ResultadoEnvio resposta;
    QList<Envio> envios;
    balcora::printing::ResultadoEnvio envia(const QString& impressora, const QString& trabalho,
                                            const QByteArray& bytes) override {
        envios << Envio{impressora, trabalho, bytes};
        return resposta;
    }
};

}  // namespace danfceteste
