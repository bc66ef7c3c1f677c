#pragma once
// Product lookup of the sale screen: Enter in the code field decides what
// the typed or scanned text is (nothing → the search screen; "." → similar
// products; a scale label; the terminal's own 13-digit codes for customer
// cards and titles; anything else → a product by bar code, reference,
// complementary reference or word search) and takes what it found into the
// sale's item.
//
// Typed text never becomes SQL text: every search binds its values.
//
// Thread: user-interface thread only. The VendaAtual and the screens belong
// to the caller and must outlive it.

#include <QString>
#include <functional>
#include <optional>

#include "data/database.h"
#include "sale/telasproduto.h"
#include "sale/vendaatual.h"

namespace balcora::sale {

// What an Enter in the code field came to.
struct ResultadoCodigo {
    enum Tipo {
        Produto,         // a product was taken into the item (`produto`)
        NaoEncontrado,   // nothing found: alert shown (none when the operator left the
                         // search screen of several matches with Esc), item cleared
        Nada,            // nothing to do (search left with Esc, refused, bad label)
        Cliente,         // "54" customer card: the sale's customer changed (`cliente`)
        TituloReceber,   // "51": the item is a receivable title (focus: discount)
        TituloPagar,     // "53": the item is a payable title (focus: discount)
        PreVenda,        // "52": handled by the pre-sale hook
        PreVendaNaoTratada,  // "52" with no pre-sale hook: nothing done, code kept
    };
    Tipo tipo = Nada;
    Foco foco = Foco::Codigo;            // where the focus goes now
    bool itemAdicionado = false;         // fast mode: the item went into `venda`
    bool clienteMudou = false;           // Venda_Codigo_Cliente / Venda_Nome_Cliente changed
    std::optional<data::Row> produto;    // the `produtos` row taken
    std::optional<data::Row> cliente;    // the `cliente` row chosen (the sale's recipient)
};

class LocalizaProduto {
public:
    LocalizaProduto(VendaAtual& venda, TelasProduto& telas) : venda_(venda), telas_(telas) {}

    // Enter in the code field with its text (edtrefKeyPress). The item's
    // code field takes `texto` first.
    ResultadoCodigo edtrefEnter(const QString& texto);

    // The search button "..." and "+" in fast mode: the search screen; a
    // chosen product gets the low-stock message ("+" variant) and is taken.
    ResultadoCodigo pesquisaProduto();

    // Pre-sale identifiers ("52…") belong to the pre-sale subsystem, which
    // sets this hook. Without it such codes are left in the field
    // (PreVendaNaoTratada). The hook returns its own result.
    std::function<ResultadoCodigo(const QString& codigo)> prevenda;

    // A product for a typed code: bar code exact, reference exact, then
    // references (ref, ref1..ref4) beginning with the text, then every word
    // beginning a word of the search text; several → the search screen on
    // that filter. A found product gets the low-stock message.
    std::optional<data::Row> buscaproduto(const QString& texto);
    // Word search over the search text, ordered by description; several →
    // the search screen.
    std::optional<data::Row> buscaprodutotexto(const QString& texto);
    std::optional<data::Row> buscaprodutobalanca(int codigo);  // by `codigo_balanca`
    std::optional<data::Row> buscaprodutocodigo(int codigo);   // by `codigo`
    // The similar-products screen for product `codigo`: the chosen product.
    std::optional<data::Row> proximosimilar(int codigo);

    // The filters buscaproduto uses, for the search screen and the tests.
    FiltroProdutos filtroReferencias(const QString& texto) const;  // ref..ref4 LIKE texto%
    FiltroProdutos filtroPalavras(const QString& texto) const;     // word-prefix search

    // Low-stock message variants.
    enum class VarianteEstoque { Busca, Pesquisa };
    void estoquebaixo(const data::Row& produto, VarianteEstoque variante);

private:
    std::optional<data::Row> escolhe(const FiltroProdutos& filtro, const QString& ordem,
                                     bool* vazio = nullptr);
    ResultadoCodigo tomaProduto(const data::Row& produto, bool balanca);
    ResultadoCodigo etiqueta(const QString& texto);
    ResultadoCodigo cartaoCliente(const QString& texto);
    // An open title of `tabela` ("cr" or "cp") by document or number, after
    // access `acesso`; refused (alert shown) when not allowed, not found or
    // another customer's.
    std::optional<data::Row> abreTitulo(const QString& tabela, int acesso, const QString& aberto,
                                        const QString& texto);
    // The item becomes title `t` at `preco`, and the sale's customer its owner.
    ResultadoCodigo tomaTitulo(const data::Row& t, const QString& descricao, double preco,
                               double minimo, TipoLinha tipo);
    ResultadoCodigo tituloReceber(const QString& texto);
    ResultadoCodigo tituloPagar(const QString& texto);
    ResultadoCodigo naoEncontrado();

    VendaAtual& venda_;
    TelasProduto& telas_;
    // The search screen of several matches was left without a choice: the
    // operator knows the product was there, so "not found" is not said.
    bool desistiu_ = false;
};

}  // namespace balcora::sale
