/*
 * Builds the sale screen's status fields. Small helpers each turn one piece of state into a
 * CampoEstado with a name, text and alert flag. notasPendentes counts the open NFC-e. sondaSefaz
 * tests whether the authority can be reached, and sondaSefazAoFundo runs that test on a thread of
 * its own. EstadoTerminal::campos reads the databases and the shift anew on every call and returns
 * the fields in a fixed order: sefaz, pendentes, impressora, turno, then aviso when there is one.
 */
#include "app/estadoterminal.h"

#include <QPointer>
#include <QThread>
#include <memory>

#include "data/sqltext.h"
#include "nfce/transmissao.h"

namespace balcora::app {

CampoEstado campoSefaz(Sefaz sefaz) {
    switch (sefaz) {
        case Sefaz::Acessivel:
            return {"sefaz", QStringLiteral("SEFAZ: acessível"), false};
        case Sefaz::Inacessivel:
            return {"sefaz", QStringLiteral("SEFAZ: sem comunicação"), true};
        // Verificando breaks out so that the return after the switch also covers any value the
        // cases do not list.
        case Sefaz::Verificando:
            break;
    }
    return {"sefaz", QStringLiteral("SEFAZ: verificando..."), false};
}

CampoEstado campoPendentes(int pendentes) {
    return {"pendentes", QStringLiteral("NFC-e pendentes: %1").arg(pendentes), pendentes > 0};
}

CampoEstado campoImpressora(const QString& impressora, int modelo, const QVariant& descricao) {
    if (impressora.trimmed().isEmpty())
        return {"impressora", QStringLiteral("Impressora: não configurada"), true};
    QString texto = QStringLiteral("Impressora: ") + impressora.trimmed();
    // A model of zero or less means none is set; that is shown without an alert.
    if (modelo <= 0) return {"impressora", texto + QStringLiteral(" (sem modelo)"), false};
    // A null description means the model has no iescpos row. For example, model 7 with no row
    // gives "Impressora: X (modelo 7 não cadastrado)" in red.
    if (descricao.isNull())
        return {"impressora", texto + QStringLiteral(" (modelo %1 não cadastrado)").arg(modelo),
                true};
    const QString d = descricao.toString().trimmed();
    return {"impressora", d.isEmpty() ? texto : texto + QStringLiteral(" - ") + d, false};
}

CampoEstado campoTurno(const cash::EstadoTurno& t, const QString& quem) {
    if (!t.turno_aberto) return {"turno", QStringLiteral("Sem turno aberto"), true};
    QString texto = QStringLiteral("Turno %1 aberto desde %2 %3")
                        .arg(t.turno_numero)
                        .arg(t.turno_data.toString(QStringLiteral("dd/MM/yyyy")),
                             t.turno_hora.toString(QStringLiteral("HH:mm")));
    if (!quem.trimmed().isEmpty()) texto += QStringLiteral(" por ") + quem.trimmed();
    return {"turno", texto, false};
}

int notasPendentes(data::Database& banco) {
    return banco
        .scalar("SELECT count(*) FROM nfce WHERE " + data::isNotTrue("NFCe_Transmitida") + " AND " +
                data::isNotTrue("NFCE_Numero_Inutilizado") + " AND " +
                data::isNotTrue("nfce_cancelada") + " AND " + data::isNotTrue("NFCe_Arquivada"))
        .toInt();
}

bool sondaSefaz(const QString& alvo) {
    // Each try waits at most 500 ms. A failed first try is repeated once after 50 ms, so a dead
    // target costs about 1050 ms plus the name lookup.
    if (nfce::conectaTcp(alvo, 500)) return true;
    QThread::msleep(50);
    return nfce::conectaTcp(alvo, 500);
}

void sondaSefazAoFundo(const QString& alvo, QObject* contexto,
                       std::function<void(bool)> resposta) {
    // Both the thread and the finished handler hold this result through the shared pointer. The
    // thread writes it, and the handler reads it only after finished.
    auto acessivel = std::make_shared<bool>(false);
    QThread* fio = QThread::create([alvo, acessivel] { *acessivel = sondaSefaz(alvo); });
    // The answer is read after the thread has finished, on the context's
    // thread; a context that is gone by then takes the connection with it.
    QObject::connect(fio, &QThread::finished, contexto,
                     [acessivel, resposta = std::move(resposta)] { resposta(*acessivel); });
    // The thread deletes itself once it has finished, so the caller keeps no handle to it.
    QObject::connect(fio, &QThread::finished, fio, &QObject::deleteLater);
    fio->start();
}

QList<CampoEstado> EstadoTerminal::campos() {
    QList<CampoEstado> c{campoSefaz(sefaz_)};
    try {
        c << campoPendentes(notasPendentes(banco_));
    } catch (const data::DatabaseError&) {
        c << CampoEstado{"pendentes", QStringLiteral("NFC-e pendentes: ?"), true};
    }
    try {
        const auto path =
            dblocal_.selectOne("SELECT WQ_Nome_Impressora_80mm, WQ_Impressora_modelo FROM path");
        const QString impressora = path ? path->at(0).toString() : QString();
        const int modelo = path ? path->at(1).toInt() : 0;
        // iescpos is only queried for a positive model. Otherwise the description stays null, but
        // campoImpressora returns before it looks at it.
        const auto m =
            modelo > 0
                ? dblocal_.selectOne("SELECT descricao FROM iescpos WHERE codigo=?", {modelo})
                : std::nullopt;
        c << campoImpressora(impressora, modelo,
                             m ? QVariant(m->at(0).toString()) : QVariant());
    } catch (const data::DatabaseError&) {
        c << CampoEstado{"impressora", QStringLiteral("Impressora: ?"), true};
    }
    QString quem;
    try {
        // The opener's name is only read for an open shift. If that read fails, quem stays empty.
        if (turno_.turnoaberto()) quem = turno_.nomequemabriu();
    } catch (const data::DatabaseError&) {
        // The shift's number and time say enough without the name.
    }
    c << campoTurno(turno_.estado(), quem);
    // The summary is drawn in red only when it mentions "pendente".
    if (!abertura_.isEmpty())
        c << CampoEstado{"aviso", QStringLiteral("NFC-e na abertura: ") + abertura_,
                         abertura_.contains(QStringLiteral("pendente"))};
    return c;
}

}  // namespace balcora::app
