// Returns and exchanges in the running terminal: the toolbar's "Troca" and
// "Dev. compra", and the returns screen of F5 on a sale of returned goods
// only.
#include <QApplication>

#include "app/terminal.h"
#include "closing/fechacupom.h"
#include "closing/ui/abrefechamento.h"
#include "closing/ui/tfrmbuscaforma.h"
#include "devolucao/compras.h"
#include "devolucao/devolucao.h"
#include "devolucao/ui/tfrmcompra.h"
#include "devolucao/ui/tfrmdevolucao.h"
#include "devolucao/ui/tfrmvendas.h"

namespace balcora::app {

// "Troca / Devolução": the sold lines of the item's product for the sale's
// customer; the chosen one becomes the item in return mode.
void Terminal::abreTroca() {
    Tdm& dm = inicio_->tdm();
    devolucao::trocaDevolucao(*venda_, [this, &dm](const devolucao::FiltroVendidos& f) {
        return devolucao::ui::Tfrmvendas::escolhe(dm.banco(), *prompt_, f, dm.workdir(),
                                                  QApplication::activeModalWidget());
    });
}

// F5 with only returned goods: "Devolução".
void Terminal::abreDevolucoes() {
    Tdm& dm = inicio_->tdm();
    devolucao::GanchosDevolucao g;
    g.buscaCliente = [this] { return escolheCliente(); };
    g.buscaVendedor = [this] { return escolheFuncionario(); };
    g.buscaForma = [this]() -> std::optional<QString> {
        std::vector<closing::Forma> caixa;
        for (const closing::Forma& f : closing::Forma::todas(inicio_->tdm().banco()))
            if (f.evento == 0) caixa.push_back(f);
        closing::ui::Tfrmbuscaforma d(std::move(caixa), *prompt_, QApplication::activeModalWidget());
        d.exec();
        return d.escolhida() ? std::optional<QString>(d.escolhida()->descricao) : std::nullopt;
    };
    // "Devolução p/ Fornecedor": the closing screen records the return.
    g.fornecedor = [this](const QString& chave) {
        comFechamento([&](closing::ui::AmbienteFechamento& ambiente) {
            if (closing::ui::fechaVenda(ambiente, QApplication::activeModalWidget(), 0, {}, chave) > 0)
                atualizaEstado();
        });
    };
    g.imprime = [this](const printing::Documentos& docs) { return impressao_->imprime(docs); };
    g.vendaLimpa = [this] {
        TerminalState& e = inicio_->estado();
        e.Codigo_conferente = 0;
    };
    devolucao::Devolucao logica(*venda_, ambiente_, dm.workdir(), caixa(),
                                inicio_->turno().estado().turno_quemabriu, impressao_->modelo(), g);
    devolucao::ui::Tfrmdevolucao(logica, *prompt_, tela_.get()).exec();
}

// "Devolução de Compra (para fornecedor)": from a recorded purchase, or
// items typed in return-to-supplier mode.
void Terminal::abreDevolucaoCompra() {
    devolucao::devolucaoDeCompra(*venda_, [this] {
        Tdm& dm = inicio_->tdm();
        devolucao::ComprasLancadas logica(*venda_);
        devolucao::ui::Tfrmcompra(
            logica, dm.banco(), *prompt_,
            [this] { return escolheCliente(); },
            ambiente_.hoje(), dm.workdir(), tela_.get())
            .exec();
    });
}

}  // namespace balcora::app
