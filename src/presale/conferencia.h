#pragma once
// The conference of a pre-sale (`Tfrmfimcompra` without its widgets): a
// checker enters the goods he counted as the terminal's sale lines, then
// scans his badge ("56…") and the pre-sale's code ("52…"). When the badge
// names an employee holding access 216, the pre-sale is open and every
// product's counted quantity equals the stored one, the approval is written
// at once (only while the pre-sale is still open), the counted sale is
// emptied and the conference ends.
//
// Thread: user-interface thread. The sale and its databases outlive it.

#include <QDate>
#include <QString>
#include <QTime>
#include <vector>

#include "data/database.h"
#include "data/prompt.h"

namespace balcora::sale {
class VendaAtual;
}

namespace balcora::presale {

// One product of the comparison.
struct LinhaConferencia {
    int codigo = 0;
    QString ref, barra, marca, descricao, un;
    double qtde_prevenda = 0, qtde_conferida = 0, qtde_diferenca = 0;
};

class Conferencia {
public:
    explicit Conferencia(sale::VendaAtual& venda);

    enum class Resultado {
        Nada,      // the field is cleared and the screen waits
        Aprovada,  // the approval was written: the screen closes
    };
    // Enter in the input field with its text.
    Resultado enter(const QString& texto);
    // "ENTER - Ok": the approval, or the pending message.
    Resultado ok();

    // What the screen shows.
    bool carregada() const { return carregada_; }
    bool confere() const { return confere_; }
    bool identificado() const { return identificado_; }
    bool completa() const { return carregada_ && confere_ && identificado_; }
    int conferente() const { return conferente_; }
    const QString& nomeConferente() const { return nomeConferente_; }
    const data::Row* prevenda() const { return prevenda_ ? &*prevenda_ : nullptr; }
    const QString& nomeVendedor() const { return nomeVendedor_; }
    const std::vector<LinhaConferencia>& linhas() const { return linhas_; }

private:
    void cracha(const QString& texto);
    void codigoPreVenda(const QString& texto);
    bool compara(int numero);
    Resultado aprova();
    void avisa(const QString& texto);

    sale::VendaAtual& venda_;
    data::Database& banco_;
    data::Database& dblocal_;
    data::OperatorPrompt& prompt_;
    bool carregada_ = false, confere_ = false, identificado_ = false;
    int conferente_ = 0;
    QString nomeConferente_;
    std::optional<data::Row> prevenda_;
    QString nomeVendedor_;
    std::vector<LinhaConferencia> linhas_;
};

}  // namespace balcora::presale
