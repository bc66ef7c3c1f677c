/*
 * Backs the receivables screen. ContasReceber holds the shared database, the terminal's local
 * database, the prompt, the clock and the AcoesCr callbacks that record payments and print.
 * aplicaFiltro must run before the per-title commands, which look only in titulos_ from the last
 * reading; the totals come from that same reading. Marks are crmarca rows in the local database,
 * mirrored into marcas_ by leMarcas after each change. Recording is left to the callbacks,
 * receipts are offered through imprimeAte, and two free functions decide whether the screen and
 * the payment on account may open.
 */
#include "receber/recebimentos.h"

#include "receber/porconta.h"

#include "data/acesso.h"
#include "data/sqltext.h"
#include "data/transaction.h"
#include "data/valores.h"
#include "sale/vendaatual.h"

namespace balcora::receber {

namespace {

// Totals run in whole cents after rounding to two places, so sums over many titles do not drift.
double r2(double v) { return data::arredondaABNT(v, 2); }
qint64 cents(double v) { return qRound64(r2(v) * 100); }

// Only the dd/MM/yyyy form is read; anything else gives an invalid date, which aplicaFiltro
// replaces.
QDate leData(const QString& texto) { return QDate::fromString(texto.trimmed(), "dd/MM/yyyy"); }

}  // namespace

ContasReceber::ContasReceber(data::Database& banco, data::Database& dblocal, data::OperatorPrompt& prompt,
                             const platform::Relogio& relogio, AcoesCr acoes)
    : banco_(banco), dblocal_(dblocal), prompt_(prompt), relogio_(relogio), acoes_(std::move(acoes)) {}

// Every refusal beeps before showing its text as a message.
void ContasReceber::mensagem(const QString& texto) {
    prompt_.beep();
    prompt_.alerta(texto, data::Mensagem, "* * *");
}

void ContasReceber::ativa() {
    // The local table is emptied first and the set after, so both start the screen empty.
    data::Transaction tx(dblocal_);
    dblocal_.exec("DELETE FROM crmarca");
    tx.commit();
    marcas_.clear();
}

void ContasReceber::leMarcas() {
    marcas_.clear();
    // Re-reads the whole set from crmarca, so marcas_ matches the table after every change.
    for (const data::Row& r : dblocal_.select("SELECT nro FROM crmarca")) marcas_.insert(r.at(0).toInt());
}

void ContasReceber::aplicaFiltro(FiltroCr& f, std::optional<std::pair<QString, QVariant>> adicional) {
    const QDate hoje = relogio_.hoje();
    // Invalid dates are replaced and written back into the filter, so the screen shows the period
    // actually used. On the 15th of a 30-day month, an empty start and end become the 1st and the
    // 30th.
    QDate inicio = leData(f.inicio), fim = leData(f.fim);
    if (!inicio.isValid()) inicio = QDate(hoje.year(), hoje.month(), 1);
    if (!fim.isValid()) fim = QDate(hoje.year(), hoje.month(), hoje.daysInMonth());
    f.inicio = inicio.toString("dd/MM/yyyy");
    f.fim = fim.toString("dd/MM/yyyy");
    // Marks are read before the SQL is built, because the Marcados / Desmarcados conditions take
    // their numbers from marcas_.
    leMarcas();

    // Cancelled titles are never listed. Each condition appends its placeholder and its value to p
    // in the same order, which the positional ? need.
    QString sql = selectTitulos() + " WHERE " + data::isNotTrue("cr.anulado");
    QVariantList p;
    if (adicional) {
        sql += " AND cr." + data::sqlName(adicional->first) + "=?";
        p << adicional->second;
    }
    // TodasSituacoes adds no condition on baixado.
    if (f.situacao == FiltroCr::Pendentes) sql += " AND " + data::isNotTrue("cr.baixado");
    else if (f.situacao == FiltroCr::Recebidas) sql += " AND " + data::isTrue("cr.baixado");
    // Indexed by the DataDe value: Vencimento, DtPgto and Emissao map to vencimento, dtbaixa and
    // data. Sem skips the condition, and both ends of the period are inclusive.
    const char* colunaData[] = {"vencimento", "dtbaixa", "data"};
    if (f.dataDe != FiltroCr::Sem) {
        const QString c = QString("cr.") + colunaData[f.dataDe];
        sql += " AND " + c + ">=? AND " + c + "<=?";
        p << inicio << fim;
    }
    if (!f.cliente.trimmed().isEmpty()) {
        sql += " AND cr.codigo=?";
        // toInt turns a non-numeric code into 0, which then matches only customer code 0.
        p << f.cliente.trimmed().toInt();
    }
    if (!f.documento.trimmed().isEmpty()) {
        sql += " AND cr.documento LIKE ?";
        // Prefix match: 12 finds every document beginning with 12.
        p << f.documento.trimmed() + "%";
    }
    if (!f.responsavel.trimmed().isEmpty()) {
        sql += " AND cr.codigo_func_responsavel=?";
        p << f.responsavel.trimmed().toInt();
    }
    if (f.tipo > 0) {
        sql += " AND cr.tipo=?";
        p << f.tipo;
    }
    // Every word typed begins a word of the name.
    for (const QString& palavra : f.procura.toUpper().remove('*').split(' ', Qt::SkipEmptyParts)) {
        // Each word must begin the name or follow a space in it, and all words must match. "JO*SI"
        // loses its asterisk and becomes the single word JOSI, while "JO SI" needs both JO and SI.
        sql += " AND (upper(cr.nome) LIKE ? OR upper(cr.nome) LIKE ?)";
        p << palavra + "%" << "% " + palavra + "%";
    }
    // Tudo ignores marks. Marcados with no marks adds 1=0, so nothing is listed; Desmarcados with
    // no marks adds nothing, so everything is listed.
    if (f.marcacao != FiltroCr::Tudo) {
        QStringList ids;
        for (int nro : marcas_) {
            ids << "?";
            p << nro;
        }
        if (f.marcacao == FiltroCr::Marcados)
            sql += ids.isEmpty() ? QString(" AND 1=0") : " AND cr.nro IN (" + ids.join(',') + ")";
        else if (!ids.isEmpty())
            sql += " AND cr.nro NOT IN (" + ids.join(',') + ")";
    }
    // Indexed by Ordem; the number breaks ties, so equal dates keep a fixed order.
    const char* ordem[] = {"cr.vencimento", "cr.dtbaixa", "cr.data", "cr.nome"};
    sql += QString(" ORDER BY ") + ordem[f.ordem] + ", cr.nro";

    // The tolerance is read once for the whole reading, and every title's corrected value is
    // computed against today.
    const int tol = tolerancia(banco_);
    // Clearing titulos_ invalidates any pointer titulo() returned earlier.
    titulos_.clear();
    for (const data::Row& r : banco_.select(sql, p)) titulos_.push_back(Titulo::de(r, tol, hoje));

    // Totals on today's date.
    totais_ = {};
    qint64 nominal = 0, mais30 = 0, ate30 = 0, juros = 0, multas = 0, selecionado = 0;
    // Titles are bucketed by due date against today minus 30. With today the 31st and limite the
    // 1st: due the 1st or earlier is vencido30, due the 2nd to the 30th is vencidoAte30, and due
    // today, later or with no due date falls to aVencer.
    const QDate limite = hoje.addDays(-30);
    for (const Titulo& t : titulos_) {
        nominal += cents(t.valor);
        if (t.vencimento.isValid() && t.vencimento <= limite) mais30 += cents(t.valor);
        else if (t.vencimento.isValid() && t.vencimento > limite && t.vencimento < hoje) ate30 += cents(t.valor);
        juros += cents(t.vl_juro);
        multas += cents(t.vl_multa);
        // The selected total adds the corrected value of the marked titles in this reading; marks
        // on titles outside it do not count.
        if (marcado(t.nro)) selecionado += cents(t.vl_total);
    }
    totais_.nominal = nominal / 100.0;
    totais_.vencido30 = mais30 / 100.0;
    totais_.vencidoAte30 = ate30 / 100.0;
    totais_.aVencer = (nominal - mais30 - ate30) / 100.0;
    totais_.juros = juros / 100.0;
    totais_.multas = multas / 100.0;
    // total is the nominal value plus the computed interest and fines, each summed in cents.
    totais_.total = (nominal + juros + multas) / 100.0;
    totais_.selecionado = selecionado / 100.0;
}

const Titulo* ContasReceber::titulo(int nro) const {
    // Linear search over the last reading; the pointer stays valid until titulos_ changes.
    for (const Titulo& t : titulos_)
        if (t.nro == nro) return &t;
    return nullptr;
}

void ContasReceber::alternaMarca(int nro) {
    // Numbers of zero or below are ignored.
    if (nro <= 0) return;
    data::Transaction tx(dblocal_);
    // Toggles inside one local transaction: an existing mark is deleted, otherwise one is
    // inserted.
    if (dblocal_.selectOne("SELECT nro FROM crmarca WHERE nro=?", {nro}))
        dblocal_.exec("DELETE FROM crmarca WHERE nro=?", {nro});
    else
        dblocal_.insert("crmarca", {{"nro", nro}});
    tx.commit();
    leMarcas();
}

void ContasReceber::marcaTudo() {
    data::Transaction tx(dblocal_);
    for (const Titulo& t : titulos_)
        if (!marcado(t.nro)) dblocal_.insert("crmarca", {{"nro", t.nro}});
    tx.commit();
    leMarcas();
    // Every shown title is now marked, so the selected total is set to the reading's total rather
    // than summed again.
    totais_.selecionado = totais_.total;
}

void ContasReceber::desmarcaTudo() {
    data::Transaction tx(dblocal_);
    // Clears every mark of the terminal, including those on titles the current reading does not
    // show.
    dblocal_.exec("DELETE FROM crmarca");
    tx.commit();
    marcas_.clear();
    totais_.selecionado = 0;
}

bool ContasReceber::imprimeAte(const QString& pergunta, const std::function<QStringList()>& linhas) {
    bool imprimiu = false;
    // Asks again after each print, so the operator can print as many copies as wanted, and linhas
    // is called for each copy. Returns true once the operator said yes, even when no print
    // callback is set.
    while (prompt_.alerta(pergunta, data::Pergunta, "* * *")) {
        if (acoes_.imprime) acoes_.imprime(linhas());
        imprimiu = true;
    }
    return imprimiu;
}

bool ContasReceber::quita(int nro) {
    const Titulo* t = titulo(nro);
    if (!t) return false;
    if (t->baixado) {
        mensagem(kTituloBaixado);
        return false;
    }
    // A copy is handed on rather than a pointer into titulos_.
    const Titulo escolhido = *t;
    // Type 9 is settlement. A missing callback or a false answer means nothing was recorded.
    if (!acoes_.pagaTitulo || !acoes_.pagaTitulo(9, escolhido.vl_total, escolhido)) return false;
    imprimeAte("Imprimir comprovante ?!", [&] {
        // Read again as recorded: the payment's date and amount.
        const auto pago = leTitulo(banco_, nro, relogio_.hoje());
        return pago ? comprovanteQuitacao(*pago) : QStringList();
    });
    return true;
}

bool ContasReceber::abate(int nro) {
    const Titulo* t = titulo(nro);
    if (!t) return false;
    if (t->baixado) {
        mensagem(kTituloBaixado);
        return false;
    }
    const Titulo antes = *t;
    if (!acoes_.pagaTitulo || !acoes_.pagaTitulo(6, antes.vl_total, antes)) return false;
    const auto depois = leTitulo(banco_, nro, relogio_.hoje());
    // No receipt is offered when the title can no longer be read or its abatement did not change
    // in cents, though the recording is still reported as done.
    if (!depois || cents(depois->vl_abatimento) == cents(antes.vl_abatimento)) return true;
    // Taken once, so every copy of the receipt shows the same time.
    const QDateTime agora = relogio_.agora();
    imprimeAte("Imprimir comprovante ?!", [&] {
        // The amount paid is the growth of the abatement: 0.00 before and 40.00 after gives 40.00.
        // The value and due date printed are from before the payment, and the balance is the
        // corrected value after it.
        return comprovanteParcial(*depois, antes.vl_total, antes.vencimento,
                                  r2(depois->vl_abatimento - antes.vl_abatimento), agora, depois->vl_total);
    });
    return true;
}

bool ContasReceber::porConta(const QString& cliente) {
    // An empty or non-numeric code reads as 0 and is refused.
    const int codigo = cliente.trimmed().toInt();
    if (codigo <= 0) {
        mensagem("Operação não aplicável sem selecionar o cliente !");
        return false;
    }
    const QString nome = banco_.scalar("SELECT nome FROM cliente WHERE codigo=?", {codigo}).toString();
    // Without a pagaPorConta callback nothing is recorded and false is returned.
    return acoes_.pagaPorConta && acoes_.pagaPorConta(codigo, nome, totais_.total);
}

void ContasReceber::reciboAbatimento(int nro) {
    const Titulo* t = titulo(nro);
    if (!t) return;
    // A title whose abatement rounds to zero cents has no receipt.
    if (cents(t->vl_abatimento) <= 0) {
        mensagem("Este título não tem abatimento(s) para  imprimir recibo !");
        return;
    }
    // Qualified because the member of the same name hides the free function. The lines are built
    // once, so every copy prints them unchanged.
    const QStringList linhas = receber::reciboAbatimento(*t);
    imprimeAte("Imprimir comprovante de pagamento ?!", [&] { return linhas; });
}

void ContasReceber::imprimeTitulo(int nro) {
    const Titulo* t = titulo(nro);
    if (!t) {
        mensagem("Não é possível imprimir. Título não selecionado !!");
        return;
    }
    // Without a barcode callback the printout has no barcode line.
    const QString barras = acoes_.codigoDeBarras ? acoes_.codigoDeBarras(t->documento) : QString();
    if (acoes_.imprime) acoes_.imprime(impressoTitulo(*t, barras, tolerancia(banco_)));
}

bool ContasReceber::carregaMarcados(sale::VendaAtual& venda) {
    // With nothing selected the screen closes at once, without asking.
    if (cents(totais_.selecionado) <= 0) return true;
    if (!prompt_.alerta("Os títulos selecionados serão baixados ?!", data::Pergunta, "* * *")) return false;
    const int tol = tolerancia(banco_);
    const QDate hoje = relogio_.hoje();
    // One local transaction covers every line and is committed before venda.soma totals the sale.
    data::Transaction tx(dblocal_);
    // Walks every mark of the terminal, including titles outside the current reading.
    for (int nro : marcas_) {
        // Each title is read fresh from the shared database, so one deleted or settled since the
        // reading is skipped.
        const auto r = banco_.selectOne(selectTitulos() + " WHERE cr.nro=?", {nro});
        if (!r) continue;
        const Titulo t = Titulo::de(*r, tol, hoje);
        if (t.baixado) continue;
        // A title already in the sale (scanned, or loaded before) goes once.
        if (dblocal_.selectOne("SELECT codigo FROM venda WHERE codigo=? AND tipo=?", {nro, sale::LinhaTituloReceber}))
            continue;
        const QString descricao = t.descricao.trimmed().isEmpty()
                                      ? "RECTO. " + t.documento + " VENC." + t.vencimento.toString("dd/MM/yyyy")
                                      : t.descricao;
        // valor takes total(), the stored juro and multa added to valor. The price columns take
        // the corrected value, and minimo the nominal value.
        dblocal_.insert("venda", {{"codigo", nro},
                                  {"ref", t.documento},
                                  {"descricao", descricao},
                                  {"estoque", 0},
                                  {"qtde", 1},
                                  {"valor", t.total()},
                                  {"descontop", 0},
                                  {"liquidou", t.vl_total},
                                  {"liquido", t.vl_total},
                                  {"preco", t.vl_total},
                                  {"bruto", t.vl_total},
                                  {"minimo", t.valor},
                                  {"desconto", 0},
                                  {"promocao", false},
                                  {"tipo", sale::LinhaTituloReceber},
                                  {"codigocli", t.codigo},
                                  {"codigo_atendente", venda.Venda_Atendente_Codigo},
                                  {"nome_atendente", venda.Venda_Atendente_Nome},
                                  {"codigo_vendedor", venda.Venda_Vendedor_Codigo},
                                  {"nome_vendedor", venda.Venda_Vendedor_Nome},
                                  {"vl_juro", t.vl_juro},
                                  {"vl_multa", t.vl_multa}});
    }
    tx.commit();
    venda.soma();
    return true;
}

std::optional<std::pair<QString, QVariant>> ContasReceber::relacionadas(int nro, bool mesmaVenda) {
    const Titulo* t = titulo(nro);
    // mesmaVenda picks cupom, otherwise movimentocaixa.
    const QVariant v = t ? (mesmaVenda ? t->cupom : t->movimentocaixa) : QVariant();
    // A missing title, a null or blank value, or one that reads as 0 is refused with a message; a
    // non-numeric text also reads as 0.
    if (v.isNull() || v.toString().trimmed().isEmpty() || v.toDouble() == 0) {
        mensagem("Relacionamento não encontrado !!");
        return std::nullopt;
    }
    // The column name and value fit aplicaFiltro's adicional as they are.
    return std::make_pair(QString(mesmaVenda ? "cupom" : "movimentocaixa"), v);
}

bool podeAbrirRecebimentos(data::Database& dblocal, data::Acesso& acesso, data::OperatorPrompt& prompt,
                           bool testaValor, double vencimentos) {
    const auto recusa = [&](const char* texto) {
        prompt.beep();
        prompt.alerta(QString::fromUtf8(texto), data::Mensagem, "* * *");
        return false;
    };
    // The checks run in this order and only the first refusal is shown. The amount is tested only
    // when testaValor is set.
    if (testaValor && cents(vencimentos) <= 0) return recusa("Este cliente não tem vencimentos em aberto !");
    // The pre-sale flag is read from the local path table.
    if (dblocal.scalar("SELECT " + data::isTrue("WQ_prevenda") + " FROM path").toBool())
        return recusa("O balcora não está habilitado para essa operação !");
    if (!acesso.temacesso(227)) return recusa("Usuário não autorizado a realizar a operação ! (227)");
    return true;
}

bool podePagarPorConta(data::OperatorPrompt& prompt, int cliente, int consumidor, double vencimentos) {
    // Needs a customer code above 0 that differs from consumidor, and an open amount of at least
    // one cent.
    if (cliente > 0 && cliente != consumidor && cents(vencimentos) > 0) return true;
    prompt.beep();
    prompt.alerta("Operação não permitida sem seleção do cliente e valor pendente !", data::Mensagem, "* * *");
    return false;
}

}  // namespace balcora::receber
