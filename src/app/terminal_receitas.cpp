// Recorded sales and deliveries in the running terminal: the toolbar's
// "Receitas realizadas" and "Programar entrega", the utilities' "Entregas",
// the shift summary's "F3 - Ver movimento" and the finished-sale screen's
// Q (delivery address) and Z (the sale's detail).

#include <QApplication>
#include <QDir>

#include "app/terminal.h"
#include "closing/fimvenda.h"
#include "customers/ui/tfrmcadcli.h"
#include "data/sqltext.h"
#include "receitas/entregas.h"
#include "receitas/receitas.h"
#include "receitas/ui/tfrmbuscareceita.h"
#include "receitas/ui/tfrmentrega.h"
#include "receitas/ui/tfrmenderecoentrega.h"
#include "receitas/ui/tfrmentregaped.h"
#include "receitas/ui/tfrmreceita.h"

namespace balcora::app {

namespace {

// The corrections' logic with this terminal's searches and dialogs.
std::unique_ptr<receitas::Receitas> logicaReceitas(Startup& inicio, data::OperatorPrompt& prompt,
                                                   const cash::Caixa& caixa, platform::Ambiente& ambiente,
                                                   std::function<std::optional<int>()> funcionario) {
    // A new logic object for each use, owned by the returned pointer. Delivery scheduling asks
    // through Tfrmentrega over whatever modal widget is active.
    auto r = std::make_unique<receitas::Receitas>(inicio.tdm().banco(), prompt, inicio.operador(), &inicio.log(),
                                                  caixa, ambiente);
    r->escolheFuncionario = std::move(funcionario);
    r->programa = [](const receitas::Programacao& p) {
        return receitas::ui::Tfrmentrega::pergunta(p, QApplication::activeModalWidget());
    };
    return r;
}

}  // namespace

void Terminal::ligaReceitas() {
    // Access right 219 is required. The attendant's signature is reset only after the screen
    // actually ran, not after a refusal.
    tela_->abreReceitas = [this] {
        data::Acesso acesso(inicio_->tdm().banco(), *prompt_, inicio_->operador());
        if (!acesso.temacesso(219)) {
            prompt_->beep();
            prompt_->alerta("O Usuário não habilitado para essa operação !", data::Mensagem, "* * *");
            return;
        }
        abreReceitas(0);
        inicio_->operador().autorAtendente();
    };
    // The toolbar passes the grid line's rowid, or 0 for the item being entered.
    tela_->programaEntrega = [this](qint64 linha) { programaEntrega(linha); };
}

// "Pesquisa em receitas", standing on sale `numero` (0: none).
void Terminal::abreReceitas(int numero) {
    Tdm& dm = inicio_->tdm();
    // The logic lives until this function returns, and so outlives the search screen that uses it.
    auto logica = logicaReceitas(*inicio_, *prompt_, caixa(), ambiente_, [this] { return escolheFuncionario(); });
    receitas::ui::AcoesBuscaReceita a;
    // The general-processing flag is read from the local path table.
    a.geral = dm.dblocal().scalar("SELECT " + data::isTrue("WQ_Processar_Receitas_Geral") + " FROM path").toBool();
    a.turno = caixa().turno_numero;
    a.pasta = dm.workdir();
    // The date is read again from the terminal's clock on each call, not fixed when the screen
    // opens.
    a.hoje = [this] { return agora().date(); };
    a.documentos = [this](int n) { documentosReceita(n); };
    // Customer editing opens the register over the search screen, with the terminal's register
    // screens.
    a.editaCliente = [this](int codigo) {
        Tdm& dm = inicio_->tdm();
        customers::Tfrmcadcli::abre(dm.banco(), *prompt_, inicio_->operador(), ambiente_, telasCadastro(), codigo,
                                    QApplication::activeModalWidget());
    };
    a.escolheCliente = [this] { return escolheCliente(); };
    receitas::ui::Tfrmbuscareceita tela(*logica, std::move(a), numero, QApplication::activeModalWidget());
    tela.exec();
}

// "F5 - Documentos" of the searches: the finished-sale screen on a recorded
// sale, without its payment panel and without the automatic documents, so
// its keys reprint (and N retries the NFC-e).
void Terminal::documentosReceita(int numero) {
    // The sale's total from the cupom table is passed as both amounts, with no change and the
    // automatic documents off.
    const double total =
        inicio_->tdm().banco().scalar("SELECT total FROM cupom WHERE numero=?", {numero}).toDouble();
    abreFimVenda(numero, false, total, total, 0, false);
}

// The finished-sale screen's Q and Z.
void Terminal::ligaFimVendaReceitas(closing::FimVenda& fim) {
    // Each key builds its own logic object, used only for that screen.
    fim.editaEndereco = [this](int numero) {
        auto logica = logicaReceitas(*inicio_, *prompt_, caixa(), ambiente_, [this] { return escolheFuncionario(); });
        receitas::ui::Tfrmenderecoentrega(*logica, numero, QApplication::activeModalWidget()).exec();
    };
    fim.verReceita = [this](int numero) {
        auto logica = logicaReceitas(*inicio_, *prompt_, caixa(), ambiente_, [this] { return escolheFuncionario(); });
        receitas::ui::Tfrmreceita tela(
            *logica, numero,
            [this](int codigo) {
                Tdm& dm = inicio_->tdm();
                customers::Tfrmcadcli::abre(dm.banco(), *prompt_, inicio_->operador(), ambiente_, telasCadastro(),
                                            codigo, QApplication::activeModalWidget());
            },
            QApplication::activeModalWidget());
        tela.exec();
        // Resets the signature after the sale's detail closes, so one given there stays with that
        // screen.
        inicio_->operador().autorAtendente();
    };
}

// F11 "Entregas": the delivery orders' control.
void Terminal::abreEntregas() {
    Tdm& dm = inicio_->tdm();
    // The logic picks employees through the terminal's search and prints tickets on the terminal's
    // printer.
    receitas::Entregas logica(dm.banco(), *prompt_, ambiente_);
    logica.escolheFuncionario = [this] { return escolheFuncionario(); };
    logica.imprimeTicket = [this](int numero) {
        Tdm& dm = inicio_->tdm();
        const closing::ConfigFimVenda c = closing::ConfigFimVenda::doPath(dm.dblocal());
        // The ticket uses the terminal id from the closing configuration. An empty document set
        // prints nothing.
        const printing::Documentos d = receitas::documentoEntrega(dm.banco(), numero, impressao_->modelo(), c.idpdv);
        if (!d.empty()) impressao_->imprime(d);
    };
    // The delivery screen can open a recorded sale's documents through documentosReceita.
    receitas::ui::Tfrmentregaped tela(
        logica, *prompt_, [this](int numero) { documentosReceita(numero); }, dm.workdir(),
        QApplication::activeModalWidget());
    tela.exec();
}

// "Programar entrega": the grid's line (its delivery date, time and flag
// written to the line) or, with no line, the item being entered.
void Terminal::programaEntrega(qint64 linha) {
    data::Database& local = inicio_->tdm().dblocal();
    const QDateTime agora = this->agora();
    // The dialog starts at the terminal's current date and time, with delivery off, unless the
    // line or item says otherwise.
    receitas::Programacao inicial{agora.date(), agora.time(), false};
    std::optional<data::Row> l;
    if (linha > 0) {
        // The grid line is read from the local sale table by its rowid. A line that no longer
        // exists cancels the scheduling.
        l = local.selectOne("SELECT data_entrega, hora_entrega, " + data::isTrue("produto_nao_entregue") +
                                " AS entregar FROM venda WHERE rowid=?",
                            {linha});
        if (!l) return;
        const QDate d = l->value("data_entrega").toDate();
        // The time is cut to 8 characters before parsing, so "14:30:00.000" still reads as
        // 14:30:00.
        const QTime h = QTime::fromString(l->value("hora_entrega").toString().left(8), "HH:mm:ss");
        // An invalid date or time falls back to now, and the flag comes from the line.
        inicial = {d.isValid() ? d : agora.date(), h.isValid() ? h : agora.time(), l->value("entregar").toBool()};
    } else {
        const sale::ItemVenda& item = venda_->item();
        // The item keeps its date and time as text in "dd/MM/yyyy" and "HH:mm:ss". An empty or
        // malformed value falls back to now.
        const QDate d = QDate::fromString(item.Venda_Produto_Dt_Entrega, "dd/MM/yyyy");
        const QTime h = QTime::fromString(item.Venda_Produto_Hr_Entrega, "HH:mm:ss");
        inicial = {d.isValid() ? d : agora.date(), h.isValid() ? h : agora.time(), item.Venda_Produto_Entregar};
    }
    const std::optional<receitas::Programacao> p = receitas::ui::Tfrmentrega::pergunta(inicial, tela_.get());
    // A cancelled dialog changes nothing.
    if (!p) return;
    if (linha > 0) {
        // A delivery switched off leaves the line without date and time.
        if (p->entregar)
            local.exec("update venda set data_entrega=?, hora_entrega=?, produto_nao_entregue=? where rowid=?",
                       {p->data, p->hora, true, linha});
        else
            local.exec("update venda set data_entrega=null, hora_entrega=null, produto_nao_entregue=null where rowid=?",
                       {linha});
        // The sale is re-summed and redrawn so the grid shows the updated line.
        venda_->soma();
        tela_->mostraVenda();
    } else {
        // With no line, the choice is written to the item being entered, in the same text formats,
        // and only that item is redrawn.
        sale::ItemVenda& item = venda_->item();
        item.Venda_Produto_Dt_Entrega = p->data.toString("dd/MM/yyyy");
        item.Venda_Produto_Hr_Entrega = p->hora.toString("HH:mm:ss");
        item.Venda_Produto_Entregar = p->entregar;
        tela_->mostraItem();
    }
}

}  // namespace balcora::app
