#pragma once
// Everything the terminal's logic asks of the person at the counter goes
// through this interface: alerts and questions, the list alert, the
// password dialog, beeps and the progress text of the heading label.
// The screens implement it with modal Qt dialogs (ui/qtprompt.h); tests
// with a script of expected prompts and their answers.
//
// Thread: user-interface thread only. Calls block until answered.

#include <QString>
#include <QStringList>

namespace balcora::data {

// Kinds of alert: a message; a question that Enter confirms; a question
// that only a click on "ENTER - OK" confirms (asked before deletions).
enum TipoAlerta : int { Mensagem = 0, Pergunta = 1, PerguntaClique = 2 };

// Outcome of the password dialog.
struct Assinatura {
    bool autorizado = false;
    int quem = 0;      // employee who signed
    QString nomequem;  // and their name
    bool cancelado = false;  // the operator gave up (Esc, "Cancelar"): nothing was checked
};

class SenhaLogica;

class OperatorPrompt {
public:
    virtual ~OperatorPrompt() = default;

    // The alert dialog ("Atenção"): two lines; true when confirmed. Callers
    // pass "* * *" as the second line when they have none.
    virtual bool alerta(const QString& linha1, TipoAlerta tipo, const QString& linha2) = 0;
    // The alert with a list of lines (`lista` may be null: then as alerta);
    // `fixa` shows the list in a fixed-width font.
    virtual bool alertalista(const QString& linha1, const QString& linha2,
                             const QStringList* lista, bool fixa, TipoAlerta tipo) = 0;
    // The password dialog ("Segurança") for logica.acesso(); the dialog's
    // checks run in `logica`.
    virtual Assinatura senha(SenhaLogica& logica) = 0;
    virtual void beep() = 0;
    // Progress of long work, shown in the heading label of the screen in
    // front; an empty text gives the label its own text back.
    virtual void progresso(const QString& texto) = 0;
};

}  // namespace balcora::data
