#pragma once
// The NFC-e store: each note of the terminal in the shop's tables (`nfce`
// header, `nfce1` items, `nfce2` payments, `nfce4` event log) and copies of
// its XML in the working folder and in the back-office folder.
//
// A note is stored before it is sent, again after it is authorised and
// after an offline emission: the same `nfce_numero` always reuses its row,
// with its items and payments replaced, so storing is safe to repeat. One
// store is one batch of bound statements run in one transaction: a failure
// writes nothing and is raised to the caller (DatabaseError).
//
// The batch is also written, as plain SQL, to the statement file
// temp/"NFCe_" + yyyyMMddhhmmsszzz + "_" + nNF in 9 digits + ".txt" before
// it runs; the file is deleted after the commit and kept after a failure,
// for diagnosis. It is not needed to recover: the store is repeatable and
// the note's XML is kept in the working folder, so a failed store is
// simply stored again.
//
// XML copies. Every copy is written to the working folder's "xml" folder
// (kept there) and sent to the back-office folder <data folder>/xml/nfce
// with the link's ENVIO (the link writes the folder directly when the shop
// database is local). A copy the file service did not take is queued in
// "xml/pendentes" and sent again at the next store or `reenviaCopias`; a
// failed ENVIO never stops a store and the row names the file all the same.
// An authorised note also goes to the maker's web copy (temp/"nfce_" +
// chave + ".xml", deleted after the post).
//
// The voiding, consult and cancellation of a later stage reuse the pieces
// below: `linhaDoNumero`, `novaLinha`, `instrucaoEvento`, `executa`,
// `copiaXml`.
//
// Thread: the owner of `banco` (user-interface thread).

#include <QDateTime>
#include <QString>
#include <functional>
#include <optional>

#include "platform/ambiente.h"
#include "data/database.h"
#include "data/sqltext.h"
#include "data/statementbatch.h"
#include "fiscal/nota.h"

namespace balcora::link {
class Retaguarda;
}

namespace balcora::nfce {

// File names of a note's XML.
QString arquivoNaoEnviado(qint64 nNF);          // "nfce-" + nNF + ".xml", as built
QString arquivoAutorizado(const QString& chave);  // chave + ".xml"

// The status text of an `nfce` row (`desc_status_transmissao`), from its
// flags (nullopt: NULL), in this order: "Não enviada"; voided: "Número
// inutilizado"; `nfce_cancelada` not NULL: "Cancelada" when true, and
// nothing else is looked at even when it is false; `NFCe_Transmitida` true:
// "Transmitida", or "Emitida em contingência" with the contingency flag;
// `NFCe_Transmitida` false with the contingency flag: "Contingência
// p/Transmitir". Rows stored by `gravanfce` leave `nfce_cancelada` NULL.
struct FlagsNfce {
    std::optional<bool> NFCE_Numero_Inutilizado;
    std::optional<bool> nfce_cancelada;
    std::optional<bool> NFCe_Transmitida;
    std::optional<bool> NFCE_Emitida_em_Contingencia;
};
QString desc_status_transmissao(const FlagsNfce& f);
QString desc_status_transmissao(const data::Row& nfce);
// "Estornar" when `NFCe_Nota_Para_Devolver` is true, else "Normal".
QString Desc_nf_estornar(const QVariant& NFCe_Nota_Para_Devolver);

// The sale a note belongs to.
struct VendaDaNota {
    int numero = 0;              // `cupom.numero`
    std::optional<int> cliente;  // the sale's customer code; nullopt when empty
};

struct ConfiguracaoGravacao {
    QString pastaTrabalho;  // the terminal's working folder ("xml", "temp")
    QString pastaDados;     // the back-office data folder (Retaguarda::pastadados)
    bool local = false;     // the shop database is local files: pastaDados is a local folder
};

class GravacaoNfce {
public:
    // `ambiente`: the clock of the events and the disk of the statement
    // files and the XML copies.
    // REQUIRES: `banco`, `retaguarda` and `ambiente` outlive this object.
    GravacaoNfce(data::Database& banco, link::Retaguarda& retaguarda, ConfiguracaoGravacao cfg,
                 platform::Ambiente& ambiente);

    // Stores `nota` (its protocol in `nota.prot`: empty before authorisation)
    // with `xml`, the document as it stands (signed; with its protocol once
    // authorised). Returns the row's key and makes that row current.
    // Raises DatabaseError when the database fails; nothing is written then.
    // REQUIRES: no transaction open on `banco`.
    int gravanfce(const fiscal::Nota& nota, const QByteArray& xml, const VendaDaNota& venda);

    // One `nfce4` row for the current `nfce` row, today and now, in its own
    // transaction. Texts are bound as they are (quotes and all) and cut to
    // their columns. Raises DatabaseError, also when there is no current row.
    void registraevento(int cStat, const QString& cMotivo, const QString& obs,
                        const QString& protocolo);

    int atual() const { return atual_; }  // 0: none
    void posiciona(int numero) { atual_ = numero; }

    // Copies queued while the file service was down are sent now, oldest
    // name first, until one fails. Returns how many are still queued.
    int reenviaCopias();
    int copiasPendentes() const;

    // --- pieces shared with the other operations on the store ---------------
    // The key of the row holding NFC-e number `nNF`.
    std::optional<int> linhaDoNumero(qint64 nNF);
    // A new row key from the `NFCe_Numero_sequencial` counter (its own
    // transaction; REQUIRES none open).
    int novaLinha();
    // The `nfce4` insert for row `numero`, stamped with the clock.
    data::BoundStatement instrucaoEvento(int numero, int cStat, const QString& cMotivo,
                                         const QString& obs, const QString& protocolo) const;
    // Runs `lote` in one transaction through the statement file of `nNF`.
    void executa(const data::StatementBatch& lote, qint64 nNF);
    // Writes `xml` as `arquivo` in the working folder's "xml" and sends it to
    // the back-office folder; queues it when the file service does not take
    // it. True when the back office has it now. A copy the disk did not take
    // whole is not left there (and is logged).
    bool copiaXml(const QString& arquivo, const QByteArray& xml);

    QString pastaXmlLocal() const;       // working folder + "/xml"
    QString pastaXmlRetaguarda() const;  // data folder + "/xml/nfce"
    QString arquivoScript(qint64 nNF) const;

    // Test seam: sees (and may change) the batch of a store before it runs.
    std::function<void(data::StatementBatch&)> antesDeGravar;

private:
    void enviaWeb(const QString& chave, const QByteArray& xml);
    QString pastaPendentes() const;

    data::Database& banco_;
    link::Retaguarda& retaguarda_;
    ConfiguracaoGravacao cfg_;
    platform::Ambiente& ambiente_;
    int atual_ = 0;
};

}  // namespace balcora::nfce
