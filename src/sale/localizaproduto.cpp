#include "sale/localizaproduto.h"

#include <limits>

#include "data/sqltext.h"
#include "data/textos.h"
#include "data/valores.h"
#include "sale/etiquetabalanca.h"
#include "sale/titulos.h"

namespace balcora::sale {

namespace {

// A LIKE pattern that finds `texto` literally at the start of a value:
// "%", "_" and the escape character itself are escaped with "!", which
// both databases take in an ESCAPE clause.
QString prefixoLike(const QString& texto) {
    QString p;
    for (QChar c : texto) {
        if (c == '!' || c == '%' || c == '_') p += '!';
        p += c;
    }
    return p + '%';
}

const QString kNaoAutorizado = "Usuário não autorizado a realizar a operação !";
const QString kTituloNaoEncontrado = "O título solicitado não foi encontrado !!";

// A title by its number, when the text is one a title number can be (the
// number column is a 32-bit integer on both databases).
std::optional<data::Row> porNumero(data::Database& banco, const QString& sql, const QString& texto) {
    bool ok = false;
    const qlonglong n = texto.toLongLong(&ok);
    if (!ok || n <= 0 || n > std::numeric_limits<qint32>::max()) return std::nullopt;
    return banco.selectOne(sql, {int(n)});
}

bool ehCodigoProprio(const QString& t, const char* prefixo) {
    return t.size() == 13 && t.startsWith(QLatin1String(prefixo)) && data::validagtin(t);
}

}  // namespace

// ----- finders -----

FiltroProdutos LocalizaProduto::filtroReferencias(const QString& texto) const {
    // Upper case on both sides, so that both databases find the same rows
    // whatever case the catalogue was typed in.
    QStringList partes;
    QVariantList params;
    const QString padrao = prefixoLike(texto.toUpper());
    for (const char* c : {"ref", "ref1", "ref2", "ref3", "ref4"}) {
        partes << QString("upper(%1) LIKE ? ESCAPE '!'").arg(c);
        params << padrao;
    }
    return {"(" + partes.join(" OR ") + ")", params};
}

FiltroProdutos LocalizaProduto::filtroPalavras(const QString& texto) const {
    const auto w = data::wordSearch(venda_.banco().backend(), "produtos", "produto", texto);
    return {w.sql, w.params};
}

// At most two rows of `filtro`: none (`vazio` set), the one, or several
// (the search screen opens on the filter and the operator chooses).
std::optional<data::Row> LocalizaProduto::escolhe(const FiltroProdutos& filtro,
                                                  const QString& ordem, bool* vazio) {
    const auto rows = venda_.banco().select(
        "SELECT * FROM produtos WHERE " + filtro.condicao + " ORDER BY " + ordem + " LIMIT 2",
        filtro.params);
    if (vazio) *vazio = rows.empty();
    if (rows.empty()) return std::nullopt;
    if (rows.size() == 1) return rows.front();
    const int escolhido = telas_.pesquisa(filtro, venda_.item().Venda_Produto_Codigo);
    if (escolhido <= 0) {
        desistiu_ = true;
        return std::nullopt;
    }
    return buscaprodutocodigo(escolhido);
}

std::optional<data::Row> LocalizaProduto::buscaproduto(const QString& texto) {
    auto& banco = venda_.banco();
    std::optional<data::Row> achado =
        banco.selectOne("SELECT * FROM produtos WHERE barra=? ORDER BY codigo LIMIT 1", {texto});
    if (!achado)
        achado =
            banco.selectOne("SELECT * FROM produtos WHERE ref=? ORDER BY codigo LIMIT 1", {texto});
    if (!achado) {
        bool nenhum = false;
        achado = escolhe(filtroReferencias(texto), "codigo", &nenhum);
        if (nenhum) achado = escolhe(filtroPalavras(texto), "codigo");
    }
    if (achado) estoquebaixo(*achado, VarianteEstoque::Busca);
    return achado;
}

std::optional<data::Row> LocalizaProduto::buscaprodutotexto(const QString& texto) {
    return escolhe(filtroPalavras(texto), "descricao, codigo");
}

std::optional<data::Row> LocalizaProduto::buscaprodutobalanca(int codigo) {
    return venda_.banco().selectOne(
        "SELECT * FROM produtos WHERE codigo_balanca=? ORDER BY codigo LIMIT 1", {codigo});
}

std::optional<data::Row> LocalizaProduto::buscaprodutocodigo(int codigo) {
    return venda_.banco().selectOne("SELECT * FROM produtos WHERE codigo=?", {codigo});
}

std::optional<data::Row> LocalizaProduto::proximosimilar(int codigo) {
    if (!buscaprodutocodigo(codigo)) return std::nullopt;
    const int escolhido = telas_.similares(codigo);
    if (escolhido <= 0) return std::nullopt;
    return buscaprodutocodigo(escolhido);
}

void LocalizaProduto::estoquebaixo(const data::Row& p, VarianteEstoque variante) {
    if (!venda_.config().mostrarEstoqueBaixo) return;
    const double s = p["qtde"].toDouble(), m = p["minimo"].toDouble(), t = p["medio"].toDouble();
    // Figures that are no amounts suggest nothing; taking the product
    // refuses it with its own message.
    if (!data::valorAdmissivel(s) || !data::valorAdmissivel(m) || !data::valorAdmissivel(t)) return;
    const bool baixo = variante == VarianteEstoque::Busca ? (m >= s && m > 0) : (m >= s && s >= 0);
    if (!baixo) return;
    venda_.prompt().beep();
    venda_.prompt().alerta("Estoque baixo - Sugestão de compra: " + data::Valor2d(t - s) +
                               " unidades !",
                           data::Mensagem, "* * *");
}

// ----- Enter in the code field -----

ResultadoCodigo LocalizaProduto::edtrefEnter(const QString& textoDigitado) {
    auto& it = venda_.item();
    it.ref = textoDigitado;
    const QString texto = textoDigitado.trimmed();
    const bool range = venda_.config().rangeCodigoDeBarras;

    if (texto.isEmpty()) return pesquisaProduto();
    if (texto == "." && !it.Venda_Produto_Similar.isEmpty()) {
        if (!it.temProduto()) return {};
        if (auto p = proximosimilar(it.Venda_Produto_Codigo)) return tomaProduto(*p, false);
        return {};
    }
    if (ehEtiquetaBalanca(texto)) return etiqueta(texto);
    if (range && ehCodigoProprio(texto, "52")) {
        if (prevenda) return prevenda(texto);
        ResultadoCodigo r;
        r.tipo = ResultadoCodigo::PreVendaNaoTratada;
        return r;
    }
    if (range && ehCodigoProprio(texto, "54")) return cartaoCliente(texto);
    if (range && ehCodigoProprio(texto, "51")) return tituloReceber(texto);
    if (range && ehCodigoProprio(texto, "53")) return tituloPagar(texto);

    desistiu_ = false;
    if (auto p = buscaproduto(texto)) return tomaProduto(*p, false);
    if (desistiu_) {
        // Esc in the search screen of several matches: the item clears
        // without the not-found alert.
        venda_.novoprod();
        ResultadoCodigo r;
        r.tipo = ResultadoCodigo::NaoEncontrado;
        return r;
    }
    return naoEncontrado();
}

ResultadoCodigo LocalizaProduto::pesquisaProduto() {
    const int escolhido = telas_.pesquisa({}, venda_.item().Venda_Produto_Codigo);
    if (escolhido <= 0) return {};
    const auto p = buscaprodutocodigo(escolhido);
    if (!p) return {};
    estoquebaixo(*p, VarianteEstoque::Pesquisa);
    return tomaProduto(*p, false);
}

ResultadoCodigo LocalizaProduto::naoEncontrado() {
    venda_.prompt().alerta("O ítem solicitado não foi encontrado ?", data::Mensagem, "* * *");
    venda_.novoprod();
    ResultadoCodigo r;
    r.tipo = ResultadoCodigo::NaoEncontrado;
    return r;
}

ResultadoCodigo LocalizaProduto::tomaProduto(const data::Row& produto, bool balanca) {
    ResultadoCodigo r;
    r.tipo = ResultadoCodigo::Produto;
    r.produto = produto;
    const int codigo = produto["codigo"].toInt();
    auto adiciona = [&] {
        if (venda_.adicionaItem() == Adicao::Gravada) {
            r.itemAdicionado = true;
            r.foco = Foco::Codigo;
        } else {
            r.foco = Foco::Preco;
        }
    };
    switch (venda_.tomaProduto(produto, balanca)) {
        case VendaAtual::Passo::FocoQuantidade: r.foco = Foco::Quantidade; break;
        case VendaAtual::Passo::FocoDesconto: r.foco = Foco::Desconto; break;
        case VendaAtual::Passo::Recusado:
            r.tipo = ResultadoCodigo::Nada;
            r.produto.reset();
            r.foco = Foco::Codigo;
            break;
        case VendaAtual::Passo::Adicionar: adiciona(); break;
        case VendaAtual::Passo::ConsultaPreco:
            if (telas_.consultapreco(codigo)) {
                adiciona();
            } else {
                venda_.novoprod();
                r.foco = Foco::Codigo;
            }
            break;
    }
    return r;
}

ResultadoCodigo LocalizaProduto::etiqueta(const QString& texto) {
    auto& it = venda_.item();
    auto& prompt = venda_.prompt();
    const QString mascara =
        venda_.banco().scalar("SELECT balanca_mascara_leitura FROM sistema ORDER BY codigo").toString();
    QString erro;
    const auto e = decodificaEtiqueta(mascara, texto, &erro);
    if (!e) {
        prompt.alerta(erro, data::Mensagem, "* * *");
        return {};  // the label stays in the code field
    }
    it.Venda_Produto_Vl_Total = VendaAtual::r2(e->total);
    it.ref = e->textoCodigo;
    const auto p = buscaprodutobalanca(e->codigo);
    if (!p) return naoEncontrado();
    if (venda_.recusaProdutoInvalido(*p)) return {};

    const double preco = VendaAtual::r3(precopromocional(venda_.banco(), (*p)["codigo"].toInt(),
                                                         (*p)["venda"].toDouble(), venda_.agora()));
    // The label carries an amount, not a quantity: without a price there
    // is no quantity to sell.
    if (preco <= 0) {
        prompt.beep();
        prompt.alerta("Produto sem preço de venda. Etiqueta de balança recusada !", data::Mensagem,
                      "* * *");
        venda_.novoprod();
        return {};
    }
    it.valor = preco;
    it.qtde = VendaAtual::r3(it.Venda_Produto_Vl_Total / preco);
    return tomaProduto(*p, true);
}

ResultadoCodigo LocalizaProduto::cartaoCliente(const QString& texto) {
    auto& it = venda_.item();
    it.ref.clear();
    const auto c = venda_.banco().selectOne("SELECT * FROM cliente WHERE id=? ORDER BY codigo LIMIT 1",
                                            {texto});
    if (!c) {
        venda_.prompt().beep();
        venda_.prompt().alerta("O cliente solicitado não foi encontrado !", data::Mensagem, "* * *");
        return {};
    }
    venda_.Venda_Codigo_Cliente = (*c)["codigo"].toInt();
    venda_.Venda_Nome_Cliente = (*c)["nome"].toString();
    ResultadoCodigo r;
    r.tipo = ResultadoCodigo::Cliente;
    r.clienteMudou = true;
    r.cliente = c;
    return r;
}

std::optional<data::Row> LocalizaProduto::abreTitulo(const QString& tabela, int acesso,
                                                     const QString& aberto, const QString& texto) {
    auto& prompt = venda_.prompt();
    auto& banco = venda_.banco();
    auto& it = venda_.item();
    const auto recusa = [&](const QString& mensagem) {
        prompt.beep();
        prompt.alerta(mensagem, data::Mensagem, "* * *");
    };
    if (!venda_.acesso().temacesso(acesso)) {
        recusa(kNaoAutorizado);
        return std::nullopt;
    }
    const QString filtro = " AND " + aberto + " ORDER BY nro LIMIT 1";
    auto t = banco.selectOne("SELECT * FROM " + tabela + " WHERE documento=?" + filtro, {texto});
    if (!t) t = porNumero(banco, "SELECT * FROM " + tabela + " WHERE nro=?" + filtro, texto);
    if (!t) {
        recusa(kTituloNaoEncontrado);
        it.ref.clear();
        return std::nullopt;
    }
    const int cliente = (*t)["codigo"].toInt();
    if (venda_.Venda_Codigo_Cliente != 0 && venda_.Venda_Codigo_Cliente != cliente) {
        recusa("O título não é do cliente solicitado. Selecione o cliente adequado !!");
        it.ref.clear();
        it.tipovenda = 0;
        return std::nullopt;
    }
    return t;
}

ResultadoCodigo LocalizaProduto::tomaTitulo(const data::Row& t, const QString& descricao,
                                            double preco, double minimo, TipoLinha tipo) {
    const int cliente = t["codigo"].toInt();
    venda_.Venda_Codigo_Cliente = cliente;
    venda_.Venda_Nome_Cliente = t["nome"].toString();
    venda_.novoprod();
    auto& it = venda_.item();
    it.Venda_Produto_Codigo = t["nro"].toInt();
    it.ref = t["documento"].toString();
    it.descricao = descricao;
    it.descricao_produto = descricao;
    it.Venda_Produto_Estoque = 0;
    it.qtde = 1;
    it.valor = VendaAtual::r3(preco);
    it.descontop = 0;
    it.Venda_Produto_Vl_Liquido = preco;
    it.Venda_Produto_Vl_Preco = preco;
    it.Venda_Produto_Vl_Minimo = minimo;
    it.Venda_Produto_Vl_Desconto = 0;
    it.Venda_Produto_Vl_Total = VendaAtual::r3(preco);
    it.titulo_cliente = cliente;
    it.tipovenda = tipo;

    ResultadoCodigo r;
    r.tipo = tipo == LinhaTituloReceber ? ResultadoCodigo::TituloReceber : ResultadoCodigo::TituloPagar;
    r.foco = Foco::Desconto;
    r.clienteMudou = true;
    return r;
}

ResultadoCodigo LocalizaProduto::tituloReceber(const QString& texto) {
    // Open titles only: a paid or cancelled title is not found.
    const auto cr = abreTitulo("cr", 227,
                               data::isNotTrue("baixado") + " AND " + data::isNotTrue("anulado"), texto);
    if (!cr) return {};
    const auto& t = *cr;
    auto& banco = venda_.banco();
    const int tolerancia = banco.scalar("SELECT tolerancia FROM sistema ORDER BY codigo").toInt();
    const double valor = t["valor"].toDouble();
    const double total = valorcorrigido(valor, t["jurop"].toDouble(), t["multap"].toDouble(),
                                        t["vencimento"].toDate(), tolerancia, venda_.agora().date())
                             .vl_total;
    const QString documento = t["documento"].toString();
    QString descricao = t["descricao"].toString();
    if (descricao.trimmed().isEmpty())
        descricao = "RECTO. " + documento + " VENC." + t["vencimento"].toDate().toString("dd/MM/yyyy");
    return tomaTitulo(t, descricao, total, valor, LinhaTituloReceber);
}

ResultadoCodigo LocalizaProduto::tituloPagar(const QString& texto) {
    const auto cp = abreTitulo("cp", 252, data::isNotTrue("baixado"), texto);
    if (!cp) return {};
    const auto& t = *cp;
    // A payable title is paid once: scanned again it is refused.
    if (venda_.dblocal()
            .scalar("SELECT count(*) FROM venda WHERE codigo=? AND tipo=?",
                    {t["nro"].toInt(), int(LinhaTituloPagar)})
            .toInt() > 0) {
        venda_.prompt().beep();
        venda_.prompt().alerta("O título solicitado já está na venda !!", data::Mensagem, "* * *");
        venda_.item().ref.clear();
        return {};
    }
    const double valor = t["valor"].toDouble();
    QString descricao = t["descricao"].toString();
    if (descricao.trimmed().isEmpty()) descricao = t["documento"].toString();
    ResultadoCodigo r = tomaTitulo(t, descricao, valor, valor, LinhaTituloPagar);
    venda_.Valor_CP += valor;
    return r;
}

}  // namespace balcora::sale
