#pragma once
// A plain list of a register to choose one row from ("Cadastro de
// Funcionários", "Pesquisa em Serviços"): a grid over the rows of one
// query, each with its `codigo`. Enter or a double click chooses the
// current row, Esc leaves with nothing chosen.
//
// Created for one use: exec() it, then read escolhido() (0: nothing).
// Thread: user-interface thread only.

#include "data/database.h"
#include "ui/telalista.h"

namespace balcora::closing {

class Tfrmlistacadastro : public balcora::ui::TelaLista {
    Q_OBJECT
public:
    // `linhas` must carry a `codigo` column.
    Tfrmlistacadastro(const QString& titulo, data::Rows linhas, QList<busca::Coluna> colunas,
                      QWidget* parent = nullptr);

    // The employees by name ("Cadastro de Funcionários"); the code chosen.
    static int funcionario(data::Database& banco, QWidget* parent);
    // The services by description ("Pesquisa em Serviços"); the code chosen.
    static int servico(data::Database& banco, QWidget* parent);
};

}  // namespace balcora::closing
