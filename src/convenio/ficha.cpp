#include "convenio/ficha.h"

#include <map>

#include "closing/estoque.h"
#include "data/contadores.h"
#include "data/statementbatch.h"
#include "data/textos.h"
#include "data/transaction.h"
#include "data/valores.h"

namespace balcora::convenio {

namespace {

constexpr char kSemLinha[] = "* * *";
constexpr char kSelecao[] = "Não é possível efetuar essa operação nessa forma de seleção !";

QTime aosegundo(const QTime& t) { return QTime(t.hour(), t.minute(), t.second()); }
double num(const data::Row& r, const char* c) { return r.value(c).toDouble(); }
bool vazio(const QVariant& v) { return v.isNull() || v.toLongLong() == 0; }
QString dia(const QDate& d) { return d.toString("dd/MM/yyyy"); }

}  // namespace

data::BoundStatement FiltroFicha::condicao() const {
    data::BoundStatement c{"data>=? AND data<=?", {inicio, fim}};
    if (situacao == Situacao::EmAberto) c.sql += " AND " + data::isNotTrue("baixado");
    if (situacao == Situacao::Quitado) c.sql += " AND " + data::isTrue("baixado");
    if (!id.isEmpty()) {
        c.sql += " AND idconvenio=?";
        c.params << id;
    }
    if (codigo != 0) {
        c.sql += " AND codigo=?";
        c.params << codigo;
    }
    return c;
}

double descontoLancamento(const data::Row& r) {
    const double d = num(r, "desconto") / 100;
    return d * num(r, "debito") - d * num(r, "credito");
}

double liquidoLancamento(const data::Row& r) {
    const double d = num(r, "desconto") / 100;
    const double debito = num(r, "debito"), credito = num(r, "credito");
    return debito - debito * d - (credito - d * credito);
}

QString nomeTipo(const QVariant& tipo) {
    if (tipo.isNull()) return "Indefinido";
    switch (tipo.toInt()) {
        case 0: return "Vendas";
        case 1: return "Estorno";
        case 2: return "Devolução";
        case 4: return "Pagamentos";
        case 5: return "Ajustes";
        case 9: return "ESTORNO/CANCELAMENTO";
        default: return "Indefinido";
    }
}

QString nomeResumo(const QVariant& tipo) {
    if (tipo.isNull()) return "LANCAMENTOS AVULSOS";
    switch (tipo.toInt()) {
        case 0: return "VENDAS";
        case 1: return "ESTORNO";
        case 2: return "DEVOLUCAO";
        case 4: return "PAGAMENTOS";
        case 5: return "AJUSTES";
        case 6: return "DESCONTO AVULSO";
        default: return "INDEFINIDO";
    }
}

std::vector<LinhaDocumento> resumoDocumentos(const data::Rows& lancamentos) {
    std::vector<LinhaDocumento> linhas;
    std::map<QString, std::size_t> posicao;
    for (const data::Row& r : lancamentos) {
        const QString doc = r.value("documento").toString();
        auto p = posicao.find(doc);
        if (p == posicao.end()) {
            p = posicao.emplace(doc, linhas.size()).first;
            linhas.push_back({doc, nomeResumo(r.value("tipo_lancamento")), 0, 0});
        }
        linhas[p->second].debito += num(r, "debito");
        linhas[p->second].credito += num(r, "credito");
    }
    return linhas;
}

void FichaFinanceira::recusa(const QString& texto) {
    prompt_.beep();
    prompt_.alerta(texto, data::Mensagem, kSemLinha);
}

std::optional<QString> FichaFinanceira::nomeCliente(int codigo) {
    const auto c = banco_.selectOne("SELECT nome FROM cliente WHERE codigo=?", {codigo});
    if (!c) return std::nullopt;
    return c->value("nome").toString();
}

data::Rows FichaFinanceira::lancamentos(const FiltroFicha& f) {
    const data::BoundStatement c = f.condicao();
    return banco_.select("SELECT * FROM ficha WHERE " + c.sql + " ORDER BY codigo, ID_Lcto", c.params);
}

double FichaFinanceira::somaDe(const data::BoundStatement& c, const QString& expressao, const QString& tipo) {
    return banco_.scalar("SELECT COALESCE(" + expressao + ",0) FROM ficha WHERE " + c.sql + " AND " + tipo, c.params)
        .toDouble();
}

Totais FichaFinanceira::soma(const FiltroFicha& f) {
    const data::BoundStatement c = f.condicao();
    const QString venda = "(tipo_lancamento=0 OR tipo_lancamento IS NULL)";
    Totais t;
    t.compras = somaDe(c, "sum(debito)", venda);
    t.estornos = somaDe(c, "sum(debito_liquido)", "tipo_lancamento=1");
    t.devolucoes = somaDe(c, "sum(credito_liquido)", "credito>0 AND tipo_lancamento=2");
    t.pagamentos = somaDe(c, "sum(credito_liquido)", "credito>0 AND (tipo_lancamento=4 OR tipo_lancamento IS NULL)");
    t.ajustes = somaDe(c, "sum(debito)", "tipo_lancamento=5") - somaDe(c, "sum(credito)", "tipo_lancamento=5");
    t.desconto = somaDe(c, "sum(debito-debito_liquido)", venda) - somaDe(c, "sum(credito-credito_liquido)", venda) +
                 somaDe(c, "sum(credito_liquido)", "tipo_lancamento=6");
    t.liquido = t.compras + t.ajustes - (t.devolucoes + t.desconto + t.pagamentos + t.estornos);
    return t;
}

Foco FichaFinanceira::fecharConta(const FiltroFicha& f, const Totais& t, const data::Rows& mostrados) {
    data::Acesso acesso(banco_, prompt_, op_);
    if (!acesso.temacesso(kAcessoPagamento)) {
        recusa("Usuário não autorizado a realizar a operação !!");
        return Foco::Grade;
    }
    const double liquido = data::arredondaABNT(t.liquido, 2);
    if (!(liquido > 0) || f.codigo == 0) {
        recusa("Não há pendências ou cliente não selecionado !");
        return Foco::Codigo;
    }
    if (!f.id.isEmpty() || f.situacao != Situacao::EmAberto) {
        recusa("Não é possível efetuar a operação nesta seleção !");
        return Foco::Id;
    }
    PagamentoConvenio p;
    p.cliente = f.codigo;
    p.data = dataPagamento(f.fim, relogio_.hoje());
    p.tipo = 1;
    p.valor = liquido;
    for (const data::Row& r : mostrados)
        if (r.value("codigo").toInt() == f.codigo) p.lancamentos.push_back(r.value("ID_Lcto").toLongLong());
    if (!recebe) {
        recusa("Nenhum pagamento foi recebido !");
        return Foco::Grade;
    }
    recebe(p);
    return Foco::Nenhum;
}

Foco FichaFinanceira::abater(const FiltroFicha& f, const Totais& t) {
    data::Acesso acesso(banco_, prompt_, op_);
    if (!acesso.temacesso(kAcessoPagamento)) {
        recusa("Usuário não autorizado a realizar a operação !!");
        return Foco::Grade;
    }
    if (f.codigo == 0) {
        recusa("Não há cliente selecionado para a operação !");
        return Foco::Grade;
    }
    if (!f.id.isEmpty() || f.situacao != Situacao::EmAberto) {
        recusa("Não é possível efetuar a operação nesta seleção !");
        return Foco::Id;
    }
    PagamentoConvenio p;
    p.cliente = f.codigo;
    p.data = dataPagamento(f.fim, relogio_.hoje());
    p.tipo = 2;
    p.valor = data::arredondaABNT(t.liquido, 2);
    if (!recebe) {
        recusa("Nenhum pagamento foi recebido !");
        return Foco::Grade;
    }
    recebe(p);
    return Foco::Nenhum;
}

void FichaFinanceira::gravaLancamento(int codigo, const Lancamento& l, std::optional<qint64> idLcto) {
    const QDateTime agora = relogio_.agora();
    const double d = l.desconto;
    const double debitoLiquido = l.debito - l.debito * d / 100;
    const double creditoLiquido = l.credito - l.credito * d / 100;
    const QDate data = l.data.isValid() ? l.data : agora.date();
    data::Values v{{"data", data},
                   {"hora", aosegundo(agora.time())},
                   {"descricao", l.descricao},
                   {"documento", l.documento},
                   {"debito", l.debito},
                   {"credito", l.credito},
                   {"debito_liquido", debitoLiquido},
                   {"credito_liquido", creditoLiquido},
                   {"desconto", d},
                   {"idconvenio", l.id},
                   {"tipo_lancamento", l.tipo}};
    if (idLcto) {
        data::Transaction tx(banco_);
        banco_.update("ficha", v, "codigo=? AND ID_Lcto=?", {codigo, *idLcto});
        tx.commit();
        return;
    }
    // `ID_Lcto` is the table's own number; the movement number ties the
    // entry to nothing else, it only names the operation.
    const double n = data::proximomovimento(banco_);
    v.insert(v.begin(), {"codigo", codigo});
    v.push_back({"movimento", n});
    v.push_back({"lctomanual", true});
    v.push_back({"baixado", false});
    v.push_back({"dt_lcto", agora.date()});
    data::Transaction tx(banco_);
    banco_.insert("ficha", v);
    tx.commit();
}

bool FichaFinanceira::podeAlterar(const FiltroFicha& f, const data::Row* atual) {
    if (f.situacao != Situacao::EmAberto) {
        recusa(kSelecao);
        return false;
    }
    if (!atual) {
        recusa("Não existe lançamento para alterar !");
        return false;
    }
    return true;
}

bool FichaFinanceira::apaga(const FiltroFicha& f, const data::Row& e) {
    if (f.situacao != Situacao::EmAberto) {
        recusa(kSelecao);
        return false;
    }
    data::Acesso acesso(banco_, prompt_, op_);
    const QVariant id = e.value("ID_Lcto");
    data::StatementBatch lote;
    if (e.value("lctomanual").toBool()) {
        if (!acesso.temacesso(kAcessoApagaManual)) {
            recusa("Usuário não autorizado para a operação (5000) !!");
            return false;
        }
        if (!prompt_.alerta("O lançamento de selecionado será excluído ?!", data::PerguntaClique, kSemLinha))
            return false;
        lote.add("delete from caixa where movimento=?", {e.value("movimento")});
    } else {
        if (!acesso.temacesso(kAcessoApagaVenda)) {
            recusa("Usuário não autorizado para a operação (5001) !!");
            return false;
        }
        const QVariant d = e.value("devolucao");
        if (vazio(d)) {
            if (!prompt_.alerta("O lançamento é de vendas. Estoque e financeiro não serão restaurados. Continuar ?!",
                                data::Pergunta, kSemLinha))
                return false;
        } else {
            if (!prompt_.alerta("O lançamento de selecionado será excluído ?!", data::PerguntaClique, kSemLinha))
                return false;
            lote.add("delete from devolve where numero=?", {d});
            lote.add("delete from perdas where devolucao=?", {d});
            lote.add("delete from garantia where devolucao=?", {d});
            // The returned quantity goes back to the stock.
            if (!vazio(e.value("produto")))
                closing::atualizaestoquevenda(banco_, e.value("produto").toInt(),
                                              banco_.scalar("SELECT filial FROM sistema").toInt(),
                                              closing::SomaEstoque, lote, relogio_.hoje(), num(e, "qtde"),
                                              closing::ModoNenhum);
        }
    }
    lote.add({"delete from ficha where ID_Lcto=?", {id}}, 1, "O lançamento já não existe !");
    lote.run(banco_);
    return true;
}

bool FichaFinanceira::devolveItem(const data::Row& e) {
    data::Acesso acesso(banco_, prompt_, op_);
    if (!acesso.temacesso(kAcessoDevolveItem)) {
        recusa("Usuário não autorizado para a operação (5003) !!");
        return false;
    }
    if (vazio(e.value("produto")) || vazio(e.value("venda"))) {
        recusa("Este ítem não é passivo de devolução !");
        return false;
    }
    const auto cupom = banco_.selectOne("SELECT vendedor FROM cupom WHERE numero=?", {e.value("venda")});
    if (!cupom) {
        recusa("Venda não encontrada. O ítem não foi devolvido !!");
        return false;
    }
    const int produto = e.value("produto").toInt();
    const double qtde = num(e, "qtde");
    const double debito = num(e, "debito");
    const QDateTime agora = relogio_.agora();
    const QDate hoje = agora.date();
    const QTime hora = aosegundo(agora.time());
    const auto p = banco_.selectOne("SELECT ref, descricao, un, marca, custo, qtde FROM produtos WHERE codigo=?",
                                    {produto});
    const auto campo = [&p](const char* c) { return p ? p->value(c) : QVariant(); };
    const double estoque = campo("qtde").toDouble();
    data::StatementBatch estoqueLote;
    closing::atualizaestoquevenda(banco_, produto, banco_.scalar("SELECT filial FROM sistema").toInt(),
                                  closing::SubtraiEstoque, estoqueLote, hoje, qtde, closing::ModoNenhum);
    const data::SchemaCatalog& cat = banco_.catalog();
    const data::BoundStatement devolve =
        data::buildInsert(cat, "devolve",
                          {{"data", hoje},
                           {"hora", hora},
                           {"codigo", produto},
                           {"ref", campo("ref")},
                           {"descricao", campo("descricao")},
                           {"un", campo("un")},
                           {"marca", campo("marca")},
                           {"custo", campo("custo")},
                           {"qtde", qtde},
                           {"venda", qtde != 0 ? debito / qtde : 0.0},
                           {"estoqueatual", estoque},
                           {"estoque", estoque - qtde},
                           {"cliente", e.value("codigo")},
                           {"funcion", cupom->value("vendedor")},
                           {"codigo_vendedor", cupom->value("vendedor")},
                           {"cupom", e.value("venda")},
                           {"nrvenda", e.value("venda")},
                           {"motivo", 0},
                           {"movimento", e.value("movimento")},
                           {"codigo_atendente", op_.Venda_Atendente_Codigo}});
    data::Transaction tx(banco_);
    for (const auto& s : estoqueLote.statements()) banco_.exec(s.statement.sql, s.statement.params);
    const QVariant n = banco_.scalar(devolve.sql + " RETURNING numero", devolve.params);
    banco_.insert("ficha", {{"codigo", e.value("codigo")},
                            {"data", hoje},
                            {"hora", hora},
                            {"qtde", qtde},
                            {"descricao", "DEVOLUCAO " + e.value("descricao").toString()},
                            {"documento", e.value("documento")},
                            {"debito", 0.0},
                            {"credito", debito},
                            {"debito_liquido", 0.0},
                            {"credito_liquido", debito - debito * num(e, "desconto") / 100},
                            {"desconto", e.value("desconto")},
                            {"movimento", e.value("movimento")},
                            {"movimentocaixa", e.value("movimento")},
                            {"baixado", false},
                            {"idconvenio", QString()},
                            {"produto", produto},
                            {"ref", e.value("ref")},
                            {"funcion", cupom->value("vendedor")},
                            {"lctomanual", false},
                            {"devolucao", n},
                            {"venda", e.value("venda")},
                            {"dt_lcto", hoje}});
    tx.commit();
    prompt_.beep();
    prompt_.alerta("Ítem devolvido !!", data::Mensagem, kSemLinha);
    return true;
}

bool FichaFinanceira::podeAplicarDesconto(const FiltroFicha& f) {
    if (f.situacao != Situacao::EmAberto) {
        recusa(kSelecao);
        return false;
    }
    data::Acesso acesso(banco_, prompt_, op_);
    if (!acesso.temacesso(kAcessoDesconto)) {
        recusa("Usuário não autorizado para a operação (5002) !!");
        return false;
    }
    return true;
}

bool FichaFinanceira::aplicaDesconto(const FiltroFicha& f, double p) {
    if (!prompt_.alerta("Os ítens procedentes de venda serão reajustados com o desconto informado ?!", data::Pergunta,
                        kSemLinha))
        return false;
    data::StatementBatch lote;
    for (const data::Row& r : lancamentos(f)) {
        if (vazio(r.value("produto"))) continue;
        const double debito = num(r, "debito"), credito = num(r, "credito");
        if (debito > 0)
            lote.add("update ficha set desconto=?, debito_liquido=? where ID_Lcto=?",
                     {p, debito - debito * p / 100, r.value("ID_Lcto")});
        else if (credito > 0)
            lote.add("update ficha set desconto=?, credito_liquido=? where ID_Lcto=?",
                     {p, credito - credito * p / 100, r.value("ID_Lcto")});
        else
            lote.add("update ficha set desconto=? where ID_Lcto=?", {p, r.value("ID_Lcto")});
    }
    lote.run(banco_);
    return true;
}

bool FichaFinanceira::resumir(const FiltroFicha& f) {
    // Folding settled entries again would count them twice.
    if (f.situacao != Situacao::EmAberto) {
        recusa(kSelecao);
        return false;
    }
    if (!prompt_.alerta("Os lançamentos serão resumidos em um único saldo final ?!", data::Pergunta, kSemLinha))
        return false;
    const data::Rows mostrados = lancamentos(f);
    const double l = data::arredondaABNT(soma(f).liquido, 2);
    const double n = data::proximomovimento(banco_);
    const QDateTime agora = relogio_.agora();
    data::StatementBatch lote;
    for (const data::Row& r : mostrados)
        lote.add("update ficha set baixado=? where ID_Lcto=?", {true, r.value("ID_Lcto")});
    lote.insert(banco_, "ficha",
                {{"codigo", f.codigo},
                 {"data", agora.date()},
                 {"hora", aosegundo(agora.time())},
                 {"qtde", 0},
                 {"descricao", "SALDO ANTERIOR"},
                 {"debito", l > 0 ? l : 0.0},
                 {"debito_liquido", l > 0 ? l : 0.0},
                 {"credito", l <= 0 ? -l + 0.0 : 0.0},
                 {"credito_liquido", l <= 0 ? -l + 0.0 : 0.0},
                 {"desconto", 0.0},
                 {"movimento", n},
                 {"movimentocaixa", n},
                 {"baixado", false},
                 {"funcion", op_.Venda_Atendente_Codigo},
                 {"lctomanual", true},
                 {"dt_lcto", agora.date()},
                 {"tipo_lancamento", 5}});
    lote.run(banco_);
    return true;
}

bool FichaFinanceira::podeListarId(const FiltroFicha& f, const Totais& t) {
    if (!(data::arredondaABNT(t.liquido, 2) > 0) || f.codigo == 0) {
        recusa("Não há pendências ou cliente não selecionado !");
        return false;
    }
    return true;
}

std::vector<LinhaId> FichaFinanceira::porId(const FiltroFicha& f) {
    std::vector<LinhaId> linhas;
    for (const data::Row& r : banco_.select(
             "SELECT idconvenio, sum(debito) AS debito, sum(credito) AS credito FROM ficha "
             "WHERE codigo=? AND data>=? AND data<=? AND " +
                 data::isNotTrue("baixado") + " GROUP BY idconvenio ORDER BY idconvenio",
             {f.codigo, f.inicio, f.fim})) {
        LinhaId l{r.value("idconvenio").toString(), num(r, "debito"), num(r, "credito"), 0};
        l.total = l.debito - l.credito;
        linhas.push_back(l);
    }
    return linhas;
}

Devedores FichaFinanceira::devedores() {
    Devedores d;
    for (const data::Row& r : banco_.select(
             "SELECT f.codigo, f.debito, f.credito, f.desconto, c.nome, c.fone, c.limite FROM "
             "(SELECT codigo, sum(debito) AS debito, sum(credito) AS credito, "
             "sum((debito-credito)*(desconto/100)) AS desconto FROM ficha WHERE " +
             data::isNotTrue("baixado") +
             " GROUP BY codigo) f LEFT JOIN cliente c ON c.codigo=f.codigo ORDER BY f.codigo")) {
        Devedor v;
        v.codigo = r.value("codigo").toInt();
        v.nome = r.value("nome").toString();
        v.fone = r.value("fone").toString();
        v.limite = num(r, "limite");
        v.debito = num(r, "debito");
        v.credito = num(r, "credito");
        v.desconto = num(r, "desconto");
        v.total = v.debito - v.credito;
        v.liquido = v.debito - v.desconto - v.credito;
        v.saldo_limite = v.limite - v.liquido;
        d.total += v.liquido;
        d.linhas.push_back(v);
    }
    d.limite = banco_.scalar("SELECT COALESCE(sum(limite),0) FROM cliente WHERE " + data::isTrue("limitar")).toDouble();
    d.saldo = d.limite - d.total;
    return d;
}

QStringList FichaFinanceira::extrato(const FiltroFicha& f, const QString& nome, const Totais& t,
                                     const printing::ModeloImpressora& m) {
    const QString c15 = QChar(15), c18 = QChar(18);
    const QDateTime agora = relogio_.agora();
    const auto s = banco_.selectOne("SELECT fantasia, endereco, telefone, email, cnpj FROM sistema");
    const auto campo = [&s](const char* c) { return s ? s->value(c).toString() : QString(); };
    QStringList l{campo("fantasia"),
                  campo("endereco"),
                  "Fone(s)" + campo("telefone"),
                  "E-Mail " + campo("email"),
                  "CNPJ   " + campo("cnpj"),
                  QString(48, '-'),
                  c15 + "Resumo de CONVENIO - De " + dia(f.inicio) + " a  " + dia(f.fim) + c18,
                  c15 + "ID Convenio " + f.id + c18,
                  c15 + QString::number(f.codigo) + " - " + nome + c18,
                  "Emitido em.:" + dia(agora.date()) + "     Hora.:" + agora.time().toString("HH:mm:ss"),
                  QString(48, '-'),
                  c15 + "   Data      Debito    Credito     Doc.Cupom " + c18,
                  c15 + "========== ========== ========== =============" + c18};
    const int largura = std::max(10, m.larguraComprimido - 10);
    double quantidade = 0;
    for (const data::Row& r : lancamentos(f)) {
        const QString descricao = data::alinhaesquerda(r.value("descricao").toString(), largura);
        if (!vazio(r.value("produto"))) {
            const double q = num(r, "qtde");
            quantidade += q;
            l << m.comprimidoLiga + data::Valor3d(q).trimmed() + " x " + descricao + m.comprimidoDesliga;
        } else {
            l << m.comprimidoLiga + "      -> " + descricao + m.comprimidoDesliga;
        }
        l << m.comprimidoLiga + dia(r.value("data").toDate()) + " " + data::ValorCurto2d(num(r, "debito")) + " " +
                 data::ValorCurto2d(num(r, "credito")) + " " + r.value("documento").toString() + m.comprimidoDesliga;
    }
    l << m.comprimidoLiga + "========== ========== ========== ==========" + m.comprimidoDesliga
      << "   Total Qtde.        -> " + data::Valor3d(quantidade).trimmed()
      << "   Vendas             -> " + data::Valor2d(t.compras).trimmed()
      << "   Ch.Dev. / Estornos -> " + data::Valor2d(t.estornos).trimmed()
      << "   Devolucoes         -> " + data::Valor2d(t.devolucoes).trimmed()
      << "   Pagamentos         -> " + data::Valor2d(t.pagamentos).trimmed()
      << "   Descontos          -> " + data::Valor2d(t.desconto).trimmed()
      << "   Lcto. de ajuste    -> " + data::Valor2d(t.ajustes).trimmed()
      << "   Liquido a pagar    -> " + data::Valor2d(t.liquido).trimmed();
    return l;
}

QStringList FichaFinanceira::textoPorId(const FiltroFicha& f, const QString& nome, double liquido,
                                        const std::vector<LinhaId>& linhas) {
    const QString c15 = QChar(15), c18 = QChar(18);
    const QDateTime agora = relogio_.agora();
    QStringList l{c15 + "Resumo de CONVENIO - De " + dia(f.inicio) + " a  " + dia(f.fim) + c18,
                  c15 + QString::number(f.codigo) + " - " + nome + c18,
                  "Emitido em.:" + dia(agora.date()) + "     Hora.:" + agora.time().toString("HH:mm:ss"),
                  QString(40, '-'),
                  "        ID Convenio        Valor R$   ",
                  "   ==================== =============="};
    for (const LinhaId& r : linhas)
        l << "   " + data::alinhaesquerda(r.id, 20) + " " + data::alinhaesquerda(data::Valor2d(r.total).trimmed(), 14);
    l << "   ==================== ==============" << "   Liquido a pagar -> " + data::Valor2d(liquido).trimmed()
      << QString(40, '-');
    return l;
}

QStringList FichaFinanceira::textoDevedores(const Devedores& d) {
    const QDateTime agora = relogio_.agora();
    const QString rule = "====== =========================================== ==========";
    QStringList l{"          RELACAO DE CLIENTES DEVEDORES     ",
                  "Emitido em:" + dia(agora.date()) + "   " + agora.time().toString("HH:mm:ss"), QString(48, '-'),
                  QString(QChar(15)) + "Codigo         Nome do cliente devedor               Valor  ", rule};
    for (const Devedor& v : d.linhas)
        l << data::alinhaesquerda(QString::number(v.codigo), 6) + " " + data::alinhaesquerda(v.nome, 43) + " " +
                 data::alinhadireita(data::Valor2d(v.liquido).trimmed(), 10);
    l << rule << "   Total                     -------> " + data::Valor2d(d.total).trimmed()
      << "   Limite para venda a prazo -------> " + data::Valor2d(d.limite).trimmed()
      << "   Saldo para vender a prazo -------> " + data::Valor2d(d.saldo).trimmed();
    return l;
}

QString csv(const QStringList& titulos, const std::vector<QStringList>& linhas) {
    QString t;
    const auto linha = [&t](const QStringList& valores) {
        for (const QString& v : valores) t += v + ";";
        t += "\r\n";
    };
    linha(titulos);
    for (const QStringList& l : linhas) linha(l);
    return t;
}

}  // namespace balcora::convenio
