#pragma once
// The page reports of the agreement account (the statement "Listagem de
// venda por CONVÊNIO", the list by identifier, the debtors, the receipt):
// the shop's header with its logo, a title, lines of text and a block of
// fixed-pitch lines, on A4; printed on the system's page printer (previewed
// when the terminal's `path.preview` says so) or written as a PDF file.
//
// User-interface thread.

#include <QString>
#include <QStringList>

#include "data/database.h"

class QWidget;

namespace balcora::convenio::ui {

struct Relatorio {
    QString titulo;
    QStringList loja;       // the shop's header lines
    QString logo;           // "logo.bmp" of the working folder; missing: none
    QStringList cabecalho;  // lines under the title
    QStringList corpo;      // fixed-pitch lines
    QStringList rodape;     // lines after them, in bold
};

// The shop's header lines from `sistema`.
QStringList lojaDoSistema(data::Database& banco);

bool gravaPdf(const Relatorio& r, const QString& arquivo);
// Empty, or why nothing was printed.
QString imprime(const Relatorio& r, bool previa, QWidget* pai);

}  // namespace balcora::convenio::ui
