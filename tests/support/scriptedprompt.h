#pragma once
// The operator of the tests: a queue of expected prompts with their answers.
// Every text shown is recorded; a prompt nobody expected, or an answer left
// over when the script is checked, fails the test.

#include <gtest/gtest.h>

#include <QString>
#include <QStringList>
#include <deque>
#include <vector>

#include "data/prompt.h"
#include "data/senha.h"

namespace balcora::testsupport {

// One attempt at the password dialog.
struct Tentativa {
    enum Tipo { Digita, Cracha, Cancela } tipo;
    QString usuario, senha;
    static Tentativa digita(QString u, QString s) { return {Digita, std::move(u), std::move(s)}; }
    static Tentativa cracha(QString codigo) { return {Cracha, std::move(codigo), {}}; }
    static Tentativa cancela() { return {Cancela, {}, {}}; }
};

class ScriptedPrompt : public data::OperatorPrompt {
public:
    ~ScriptedPrompt() override { verify(); }

    // Expects an alert (or list alert) with `contem` in one of its lines;
    // answers with `confirma`.
    ScriptedPrompt& esperaAlerta(const QString& contem, bool confirma = false);
    // Expects the password dialog for `acesso`, played as `tentativas`;
    // with `motivo`, its reason must contain that text.
    ScriptedPrompt& esperaSenha(int acesso, std::vector<Tentativa> tentativas, QString motivo = {});
    // Fails the test for every expectation not yet met, and forgets them.
    void verify();

    // Everything shown, in order: "alerta: <l1> / <l2>", "lista: ...",
    // "senha: <acesso>" (+ " / <reason>" when the dialog gives one), "beep",
    // "progresso: <text>".
    const QStringList& mostrados() const { return mostrados_; }
    int beeps() const { return beeps_; }

    bool alerta(const QString& linha1, data::TipoAlerta tipo, const QString& linha2) override;
    bool alertalista(const QString& linha1, const QString& linha2, const QStringList* lista,
                     bool fixa, data::TipoAlerta tipo) override;
    data::Assinatura senha(data::SenhaLogica& logica) override;
    void beep() override;
    void progresso(const QString& texto) override;

private:
    struct Esperado {
        enum { Alerta, Senha } tipo;
        QString contem;
        bool confirma = false;
        int acesso = 0;
        std::vector<Tentativa> tentativas;
        QString motivo;
        QString descreve() const;
    };
    bool respondeAlerta(const QString& linha1, const QString& linha2);

    std::deque<Esperado> fila_;
    QStringList mostrados_;
    int beeps_ = 0;
};

}  // namespace balcora::testsupport
