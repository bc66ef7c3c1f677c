/*
 * Tracks the terminal's open cash shift. carregaturno reads the oldest unclosed `pdv` row for this
 * terminal name into estado_. abreturno either checks the operator against the opener already
 * loaded, or inserts a new row and records it. confere runs the start-up sequence: load, check,
 * then ask. abreturno trusts estado_, so a shift opened by another run is only seen after a
 * carregaturno. nomequemabriu reads estado_.turno_quemabriu, so it names someone only once a shift
 * is loaded.
 */
#include "cash/turno.h"

#include "data/sqltext.h"
#include "data/transaction.h"

namespace balcora::cash {

namespace {

// Passed as the third argument of each alert in this file.
constexpr char kSemLinha[] = "* * *";

// Times are kept to the second, as the shift rows show them.
QTime aosegundo(const QTime& t) { return QTime(t.hour(), t.minute(), t.second()); }

}  // namespace

Turno::Turno(data::Database& banco, QString terminal, QString endereco,
             const platform::Relogio& relogio)
    : banco_(banco),
      terminal_(std::move(terminal)),
      endereco_(std::move(endereco)),
      relogio_(relogio) {}

void Turno::carregaturno() {
    // Cleared first, so that a query with no row leaves the state closed with number 0 rather than
    // keeping the previous shift.
    estado_ = {};
    // The oldest open shift of this name wins, so every start of the
    // terminal lands on the same one.
    const auto r = banco_.selectOne("SELECT numero, codigo, hi, dti FROM pdv WHERE terminal=? AND " +
                                        data::isNotTrue("fechou") + " ORDER BY numero",
                                    {terminal_});
    // No row, or a row whose `numero` is null, keeps the cleared state, which says closed.
    if (!r || r->value("numero").isNull()) return;
    estado_.turno_aberto = true;
    estado_.turno_numero = r->value("numero").toInt();
    estado_.turno_quemabriu = r->value("codigo").toInt();
    estado_.turno_hora = r->value("hi").toTime();
    estado_.turno_data = r->value("dti").toDate();
}

bool Turno::abreturno(int operador) {
    // A loaded shift is never reopened or written here: the caller only gets true when it is the
    // opener. For example, with a shift opened by 7, operador 12 gives false and operador 7 gives
    // true.
    if (estado_.turno_aberto) return operador == estado_.turno_quemabriu;
    const QDateTime agora = relogio_.agora();
    const QDate hoje = agora.date();
    // Milliseconds are dropped, so the stored `hi` and turno_hora hold the same value.
    const QTime hora = aosegundo(agora.time());
    data::BoundStatement s = data::buildInsert(banco_.catalog(), "pdv",
                                               {{"codigo", operador},
                                                {"serie", endereco_},
                                                {"terminal", terminal_},
                                                {"dti", hoje},
                                                {"hi", hora},
                                                {"entrada", 0.0},
                                                {"saida", 0.0},
                                                {"saldo", 0.0},
                                                {"abriu", true},
                                                {"fechou", false}});
    data::Transaction tx(banco_);
    // RETURNING gives back the generated `numero` in the same statement, so the new shift's number
    // is known without a second query.
    const QVariant numero = banco_.scalar(s.sql + " RETURNING numero", s.params);
    tx.commit();
    // The state is set only after the commit; if the insert or the commit throws, estado_ stays
    // closed.
    estado_.turno_aberto = true;
    estado_.turno_numero = numero.toInt();
    estado_.turno_quemabriu = operador;
    estado_.turno_hora = hora;
    estado_.turno_data = hoje;
    return true;
}

QString Turno::nomequemabriu() {
    const auto r = banco_.selectOne("SELECT codigo, nome FROM funcion WHERE codigo=?",
                                    {estado_.turno_quemabriu});
    if (!r) return {};
    return r->value("codigo").toString() + " " + r->value("nome").toString();
}

bool Turno::confere(int operador, data::OperatorPrompt& prompt, link::RegistroAtividades& log) {
    // Reloads from the database first, so a shift opened or closed by another run with the same
    // terminal name is seen.
    carregaturno();
    if (turnoaberto()) {
        // With a shift open, abreturno only compares operators, so false here means another
        // operator opened it.
        if (abreturno(operador)) return true;
        const QString quem = nomequemabriu();
        prompt.beep();
        prompt.alerta("O terminal foi aberto por " + quem, data::Mensagem, kSemLinha);
        log.registralog(
            "ACESSO DO USUÁRIO NÂO FOI POSSÍVEL. CAIXA COM TURNO ABERTO POR OUTRO USUÁRIO : " +
            quem);
        return false;
    }
    prompt.beep();
    // A yes opens a new shift for this operator and returns its outcome; a no falls through to the
    // log line.
    if (prompt.alerta("Caixa Fechado. Deseja realizar abertura ?!", data::Pergunta, kSemLinha))
        return abreturno(operador);
    log.registralog("USUÁRIO NÃO CONFIRMOU ABERTURA DE NOVO TURNO.");
    return false;
}

}  // namespace balcora::cash
