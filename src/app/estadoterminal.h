#pragma once
// The sale screen's status line without its widget: what the operator
// should know at a glance before the next sale.
//
//   - whether the tax authority answers (the NFC-e reachability probe, run
//     away from the screen's thread: it may wait for a name lookup and two
//     500 ms connection attempts);
//   - how many NFC-e of the shop are still open (neither sent, voided,
//     cancelled nor archived), and what the start-up pending treatment
//     settled;
//   - the receipt printer and its model, from the terminal's settings;
//   - the open shift and since when.
//
// The texts are read again whenever the screen asks (each activation, after
// each sale); nothing here runs on a timer.
//
// Thread: user-interface thread (the databases' owner), except
// sondaSefaz(), which any thread may call.

#include <QList>
#include <QObject>
#include <QString>
#include <functional>

#include "cash/turno.h"
#include "data/database.h"

namespace balcora::app {

// One field of the status line: its object name ("sefaz", "pendentes",
// "impressora", "turno", "aviso"), the text and whether it asks for the
// operator's attention (drawn in red).
struct CampoEstado {
    QString nome;
    QString texto;
    bool alerta = false;
    bool operator==(const CampoEstado&) const = default;
};

enum class Sefaz { Verificando, Acessivel, Inacessivel };

CampoEstado campoSefaz(Sefaz sefaz);
CampoEstado campoPendentes(int pendentes);
// `impressora`: WQ_Nome_Impressora_80mm; `modelo`: WQ_Impressora_modelo;
// `descricao`: that model's `iescpos.descricao`, null when there is no such row.
CampoEstado campoImpressora(const QString& impressora, int modelo, const QVariant& descricao);
// `quem`: "<code> <name>" of the shift's opener (empty when unknown).
CampoEstado campoTurno(const cash::EstadoTurno& turno, const QString& quem);

// The shop's NFC-e that are still open: not sent, voided, cancelled nor
// archived (a note issued in contingency counts until its protocol comes).
int notasPendentes(data::Database& banco);

// The reachability probe of the NFC-e, as the transmission uses it: one
// connection to `alvo` (host:port) within 500 ms, and after 50 ms a second
// one. Blocks up to about a second plus the name lookup: never call it on
// the screen's thread.
bool sondaSefaz(const QString& alvo);
// Runs sondaSefaz(alvo) on a thread of its own and hands the answer to
// `resposta` on `contexto`'s thread; nothing happens when `contexto` is gone
// by then.
void sondaSefazAoFundo(const QString& alvo, QObject* contexto, std::function<void(bool)> resposta);

class EstadoTerminal {
  public:
    // REQUIRES: the databases and the shift outlive this object.
    EstadoTerminal(data::Database& banco, data::Database& dblocal, cash::Turno& turno)
        : banco_(banco), dblocal_(dblocal), turno_(turno) {}

    // What the last probe said (Verificando until one answers).
    void defineSefaz(Sefaz sefaz) { sefaz_ = sefaz; }
    Sefaz sefaz() const { return sefaz_; }
    // The start-up pending treatment's summary (ResumoPendencias::texto);
    // empty when it treated nothing.
    void defineAbertura(const QString& resumo) { abertura_ = resumo; }

    // Every field, read now: authority, pending notes, printer, shift, and
    // the start-up summary when there is one. A database that cannot be
    // read leaves its field saying so rather than failing the screen.
    QList<CampoEstado> campos();

  private:
    data::Database& banco_;
    data::Database& dblocal_;
    cash::Turno& turno_;
    Sefaz sefaz_ = Sefaz::Verificando;
    QString abertura_;
};

}  // namespace balcora::app
