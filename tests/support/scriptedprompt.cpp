/*
 * Plays a queue of expected prompts against the calls made by the code under test. `esperaAlerta`
 * and `esperaSenha` append expectations; each alert or password call records what was shown in
 * `mostrados_`, then consumes the front expectation only if it has the right kind. A mismatch
 * fails the test and leaves the queue untouched, and `verify` fails for whatever remains.
 */
#include "support/scriptedprompt.h"

namespace balcora::testsupport {

QString ScriptedPrompt::Esperado::descreve() const {
    // Used in failure messages: the expected alert text, or the access of the password dialog.
    return tipo == Alerta ? "alerta com \"" + contem + "\"" : QStringLiteral("senha %1").arg(acesso);
}

ScriptedPrompt& ScriptedPrompt::esperaAlerta(const QString& contem, bool confirma) {
    fila_.push_back({Esperado::Alerta, contem, confirma, 0, {}});
    return *this;
}

ScriptedPrompt& ScriptedPrompt::esperaSenha(int acesso, std::vector<Tentativa> tentativas) {
    fila_.push_back({Esperado::Senha, {}, false, acesso, std::move(tentativas)});
    return *this;
}

void ScriptedPrompt::verify() {
    for (const Esperado& e : fila_) ADD_FAILURE() << "prompt esperado não apareceu: " << e.descreve().toStdString();
    fila_.clear();
}

bool ScriptedPrompt::respondeAlerta(const QString& linha1, const QString& linha2) {
    // A wrong kind at the front stays queued, so a later matching call can still take it; the
    // caller gets false.
    if (fila_.empty() || fila_.front().tipo != Esperado::Alerta) {
        ADD_FAILURE() << "alerta inesperado: " << linha1.toStdString() << " / " << linha2.toStdString()
                      << (fila_.empty() ? "" : " (esperava " + fila_.front().descreve().toStdString() + ")");
        return false;
    }
    Esperado e = fila_.front();
    fila_.pop_front();
    // The expectation is consumed even when the text does not match, and its answer is still
    // returned.
    if (!linha1.contains(e.contem) && !linha2.contains(e.contem))
        ADD_FAILURE() << "alerta \"" << linha1.toStdString() << " / " << linha2.toStdString()
                      << "\" não contém \"" << e.contem.toStdString() << "\"";
    return e.confirma;
}

bool ScriptedPrompt::alerta(const QString& linha1, data::TipoAlerta, const QString& linha2) {
    mostrados_ << "alerta: " + linha1 + " / " + linha2;
    return respondeAlerta(linha1, linha2);
}

bool ScriptedPrompt::alertalista(const QString& linha1, const QString& linha2,
                                 const QStringList* lista, bool, data::TipoAlerta) {
    mostrados_ << "lista: " + linha1 + " / " + linha2 + (lista ? " [" + lista->join(" | ") + "]" : "");
    return respondeAlerta(linha1, linha2);
}

data::Assinatura ScriptedPrompt::senha(data::SenhaLogica& logica) {
    mostrados_ << QStringLiteral("senha: %1").arg(logica.acesso());
    // The access must match too; a password expectation for another access stays queued.
    if (fila_.empty() || fila_.front().tipo != Esperado::Senha || fila_.front().acesso != logica.acesso()) {
        ADD_FAILURE() << "senha inesperada para o acesso " << logica.acesso()
                      << (fila_.empty() ? "" : " (esperava " + fila_.front().descreve().toStdString() + ")");
        return {};
    }
    // Copied before the pop, since popping destroys the front element.
    const std::vector<Tentativa> tentativas = fila_.front().tentativas;
    fila_.pop_front();
    // Attempts are played in order until one ends the dialog: a cancel returns an assinatura
    // marked cancelled, a typed pair returns whatever `confirma` gives, and a badge ends it only
    // when `cracha` yields a non-empty user.
    for (const Tentativa& t : tentativas) {
        switch (t.tipo) {
            case Tentativa::Cancela: {
                data::Assinatura desistiu;
                desistiu.cancelado = true;
                return desistiu;
            }
            case Tentativa::Digita: return logica.confirma(t.usuario, t.senha);
            case Tentativa::Cracha:
                if (auto c = logica.cracha(t.usuario); c && !c->usuario.isEmpty())
                    return logica.confirma(c->usuario, c->senha);
                break;  // not a badge, or an unknown one: the dialog stays open
        }
    }
    // Reached when the list is empty or every attempt was a badge that `cracha` did not resolve to
    // a user.
    ADD_FAILURE() << "o diálogo de senha ficou aberto depois das tentativas do teste";
    return {};
}

void ScriptedPrompt::beep() {
    ++beeps_;
    mostrados_ << "beep";
}

void ScriptedPrompt::progresso(const QString& texto) { mostrados_ << "progresso: " + texto; }

}  // namespace balcora::testsupport
