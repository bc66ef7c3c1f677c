#pragma once
// A product's notes ("Edição de informações", product kind) without the
// window. The notes live as the text file "obsprod_<codigo>.txt" in the
// back office's "documentos" folder; saving also rebuilds the product's
// search text (`produtos.produto`) from its references, description, bar
// code, brand, line and the notes.
//
// The notes can only be written back over what was read: when the file
// could not be read (the file service did not answer), saving is refused,
// so an empty box never replaces notes nobody saw. A file that does not
// exist reads as empty notes.
//
// Thread: user-interface thread; the file calls block.

#include <QString>
#include <functional>
#include <optional>

#include "data/database.h"
#include "data/prompt.h"

namespace balcora::produtos {

// The notes files of the data folder's "documentos".
struct ArquivosNotas {
    // The file's text; empty when it does not exist; nothing when it could
    // not be read.
    std::function<std::optional<QString>(const QString& arquivo)> le;
    // Stores the text as the file; true when stored.
    std::function<bool(const QString& texto, const QString& arquivo)> grava;
};

// "obsprod_" + codigo + ".txt".
QString arquivoNotas(int codigo);

// The search text of product row `produto` with `notas`: ref, descricao,
// barra, marca, linha, ref1..ref4 and the notes joined by single spaces;
// "/", "\", "," and the double quote become spaces.
QString textobusca(const data::Row& produto, const QString& notas);

class NotasProduto {
  public:
    // REQUIRES: `banco` and `prompt` outlive this object.
    NotasProduto(data::Database& banco, data::OperatorPrompt& prompt, ArquivosNotas arquivos);

    // Reads the notes of `codigo` for editing. When they cannot be read the
    // operator is told and podeSalvar() is false; the text is then empty.
    QString abre(int codigo);
    bool podeSalvar() const { return lido_; }
    data::OperatorPrompt& prompt() { return prompt_; }

    // "&Salvar": the search text committed in one transaction, then the
    // notes file stored. True when both were done (the editor closes);
    // false when refused (notes not read), when the product is gone or the
    // database failed (nothing written), or when the file was not stored
    // after the commit — each told to the operator.
    bool salva(const QString& texto);

  private:
    data::Database& banco_;
    data::OperatorPrompt& prompt_;
    ArquivosNotas arquivos_;
    int codigo_ = 0;
    bool lido_ = false;
};

}  // namespace balcora::produtos
