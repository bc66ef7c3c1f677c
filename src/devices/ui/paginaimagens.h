#pragma once
// The "Imagens" page of a register (customers: `cliente2`): the pictures of
// one record with "INS - Nova imagem" (the capture screen, then the picture
// sent to the data folder, recorded and opened in the photo editor), "DEL -
// Apagar imagem" (the row only), "ENTER - Ver imagem", "Exportar imagem"
// and "F2 - Editar descrição".
//
// User-interface thread.

#include <QTableWidget>
#include <QWidget>
#include <functional>
#include <memory>

#include "data/database.h"
#include "data/prompt.h"
#include "devices/captura.h"

namespace balcora::devices::ui {

struct LigacaoImagens {
    // The capture screen; the captured file ("foto.jpg"), empty for none.
    std::function<QString()> captura;
    // A picture of the data folder fetched into a local copy (empty: it
    // did not come); the page deletes the copy after use.
    std::function<QString(const QString& arquivo)> baixa;
    // The viewer with `titulo` over the local file; false when it could
    // not be shown.
    std::function<bool(const QString& arquivo, const QString& titulo)> mostra;
    // The export target's name (empty: none chosen).
    std::function<QString(const QString& sugestao)> destinoExportacao;
};

class PaginaImagens : public QWidget {
    Q_OBJECT
public:
    PaginaImagens(data::Database& banco, data::OperatorPrompt& prompt, std::shared_ptr<FotosCadastro> fotos,
                  FotosCadastro::Tipo tipo, LigacaoImagens ligacao, QWidget* parent = nullptr);
    // The record whose pictures are shown (0: none).
    void defineCodigo(int codigo);
    QTableWidget* grade() const { return grade_; }

    void nova();
    void apaga();
    void ver();
    void exporta();
    void editaDescricao();

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void carrega();
    QString arquivoAtual() const;
    void protege(const std::function<void()>& acao);

    data::Database& banco_;
    data::OperatorPrompt& prompt_;
    std::shared_ptr<FotosCadastro> fotos_;
    FotosCadastro::Tipo tipo_;
    LigacaoImagens ligacao_;
    int codigo_ = 0;
    QTableWidget* grade_;
};

}  // namespace balcora::devices::ui
