#pragma once
// The checks behind the password dialog, apart from its widgets so that
// the Qt dialog and the test script run the very same rules:
// - an employee badge ("56" + ten digits + a valid check digit) typed or
//   scanned in the user field fills in that employee's user and password;
// - "ENTER - Ok" signs when the user and password belong to an employee
//   who holds the access number.
// User names and passwords reach the database as bound values only and are
// never written to a log.

#include <QString>
#include <optional>

#include "data/database.h"
#include "data/prompt.h"

namespace balcora::data {

struct Credenciais {
    QString usuario;  // funcion.codenome
    QString senha;    // funcion.senha
};

class SenhaLogica {
public:
    // `motivo`: why the signature is asked (shown in the dialog under its
    // fields' caption); empty for none.
    SenhaLogica(Database& banco, OperatorPrompt& prompt, int acesso, QString motivo = {})
        : banco_(banco), prompt_(prompt), acesso_(acesso), motivo_(std::move(motivo)) {}
    int acesso() const { return acesso_; }
    const QString& motivo() const { return motivo_; }

    static bool ehCracha(const QString& usuario);
    // Enter in either field. Not a badge: nullopt, nothing happens. A badge
    // of a known employee: their credentials (the dialog fills both fields
    // and presses "ENTER - Ok"). An unknown badge: beep and the alert
    // "Usuário não encontrado !"; returns empty credentials (the dialog
    // empties both fields).
    std::optional<Credenciais> cracha(const QString& usuario);
    // "ENTER - Ok": authorised when both are filled and an employee with
    // this user and password holds the access.
    Assinatura confirma(const QString& usuario, const QString& senha);

private:
    Database& banco_;
    OperatorPrompt& prompt_;
    int acesso_;
    QString motivo_;
};

}  // namespace balcora::data
