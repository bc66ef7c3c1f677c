#pragma once
// The sale in progress: the item being entered at the counter, the sale's
// people and totals, and its lines in the local table `venda` (one row per
// line, kept on disk so that a sale survives a restart of the terminal).
//
// The sale screen owns one VendaAtual and binds its fields to it: it hands
// over what the operator typed (the digita… calls), calls the actions
// (adicionaItem, produto, apagaLinha, soma …) and then shows the texts
// back (the texto… calls) and moves the focus where the result says.
//
// Amounts and quantities are held as numbers already rounded the way their
// field shows them (a price is LeValor(Valor3d(x))), so that every result
// is the one the displayed texts would give.
//
// Lines are identified by their rowid in `venda`; the grid shows them in
// rowid order.
//
// Thread: user-interface thread only. Owns nothing but its own state; the
// databases, prompt and operator record belong to the caller and must
// outlive it.

#include <QDateTime>
#include <QString>
#include <optional>
#include <vector>

#include "data/acesso.h"
#include "data/database.h"
#include "data/prompt.h"
#include "link/cadastros.h"
#include "platform/ambiente.h"
#include "sale/ofertas.h"

namespace balcora::sale {

// The terminal's settings that item entry reads (local table `path`).
struct ConfigVenda {
    int formaoperacao = 0;              // 0 item by item; otherwise fast mode
    bool editarValorDeVenda = false;    // WQ_Editar_Valor_de_Venda: price field editable
    bool mostrarEstoqueBaixo = false;   // WQ_Mostrar_Mensagem_Estoque_baixo
    bool rangeCodigoDeBarras = false;   // WQ_Habilitar_Range_Codigo_de_Barras
    bool rapido() const { return formaoperacao != 0; }
    // The settings of the `path` row of `dblocal` (defaults when it has none).
    static ConfigVenda doPath(data::Database& dblocal);
};

// Where the screen puts the focus after an action.
enum class Foco { Codigo, Descricao, Serie, Quantidade, Preco, Desconto, Grade };

// The pre-sale or quote loaded into the sale and its conference: what the
// recording of the sale copies into `cupom8`. Cleared for every new sale.
struct EstadoPreVenda {
    int Venda_Prevenda_Carregada_Numero = 0;  // `pre.numero` of the loaded record; 0: none
    bool tem_pre_venda = false;
    QDate data_pre_venda;  // when the pre-sale was stored
    QTime hora_pre_venda;
    bool pre_venda_Conferida = false;
    int Codigo_conferente = 0;  // 0: no checker
    QDate data_conferencia;
    QTime hora_conferencia;
    bool pre_venda_formas = false;  // the record carries payment lines
    double Venda_Total_Arredondamento = 0;  // the record's general reduction (`arredondamento`)
};

// Kinds of line (`venda.tipo`).
enum TipoLinha : int {
    LinhaVenda = 0,
    LinhaTituloReceber = 1,
    LinhaDevolucao = 2,
    LinhaDespesas = 8,
    LinhaServicos = 9,
    LinhaTituloPagar = 10,
};

// The item being entered: the entry fields of the sale screen and the
// product data behind them. Empty after novoprod().
struct ItemVenda {
    bool novo = true;                // Enter appends a line (false: rewrites `linhaAtual`)
    qint64 linhaAtual = 0;           // rowid of the line loaded by produto()
    int tipovenda = 0;               // 0 product, 1 receivable title, 10 payable title
    QString descricao_produto;       // the description as found, to detect a change
    bool descricao_alterada = false; // the operator unlocked the description field
    bool promocao = false;           // the product's offer held when it was found
    QString descricao_alternativa;   // the description the operator changed it to (access 223)
    int titulo_cliente = 0;          // titles: the title's customer (`codigocli` of the line)

    // Entry fields (what the screen shows in them).
    QString ref;        // edtref, the code field
    QString descricao;  // edtdescricao (at most 60 characters)
    QString un;         // edtun
    QString serie;      // edt_serie
    bool serieVisivel = false;  // edt_serie shown and enabled (caption "Nº de série")
    double qtde = 1;            // edtqtde, 3 decimals
    double valor = 0;           // edtvalor, unit price, 3 decimals
    double descontop = 0;       // edtdescontop, discount %, 2 decimals
    bool descontoVisivel = true;  // edtdescontop and its label shown

    // Product data of the item (0 / empty when none).
    int Venda_Produto_Codigo = 0;  // product code (titles: the title's `nro`)
    QString Venda_Produto_Similar, Venda_Produto_Marca, Venda_Produto_Barra, Venda_Produto_Linha;
    int Venda_Produto_Cod_Grupo = 0;  // 0: unknown
    QString Venda_Produto_Prateleira, Venda_Produto_Box, Venda_Produto_Serie,
        Venda_Produto_complementos;
    QDate Venda_Produto_Dt_Compra, Venda_Produto_Dt_Venda;  // null when not valid
    QString Venda_Produto_Dt_Entrega, Venda_Produto_Hr_Entrega;  // as typed, dd/mm/yyyy and hh:mm:ss
    bool Venda_Produto_Entregar = false;
    double Venda_Produto_Estoque = 0;     // 2 decimals, shown in lbestoque
    double Venda_Produto_Vl_Preco = 0;    // catalogue price
    double Venda_Produto_Vl_Minimo = 0;   // minimum unit price
    double Venda_Produto_Vl_Custo = 0;
    double Venda_Produto_Vl_Desconto = 0; // unit discount
    double Venda_Produto_Vl_Liquido = 0;  // net unit price, 3 decimals
    double Venda_Produto_Vl_Total = 0;    // line total, 3 decimals (edtsubtotal)
    double Venda_Produto_vBCSTRet = 0, Venda_Produto_vICMSSTRet = 0, Venda_Produto_pST = 0;

    bool Venda_Definiu_Subtotal = false;  // a line total was typed ("/" in fast mode)
    double Venda_Subtotal_definido = 0;
    bool Venda_Produto_Consulta = false;  // price check before adding (F10, fast mode)

    // Returned goods (return mode, set by the returns screen).
    bool Venda_Produto_Devolucao = false;
    QString Venda_Numero_venda;          // sale the goods came from
    QString Venda_Produto_Item;          // item number in that sale
    QString Venda_Produto_Destino_Dev;   // destination of the goods
    bool devolucao_fornecedor = false;   // return-to-supplier mode (not cleared by novoprod)

    bool temProduto() const { return Venda_Produto_Codigo != 0; }
    // Field texts with the field's decimals, without padding.
    QString textoQtde() const;        // "3,000"
    QString textoValor() const;       // "4,000"
    QString textoDescontop() const;   // "10,00"
    QString textoSubtotal() const;    // edtsubtotal
    QString textoEstoque() const;     // lbestoque
    // Caption above the code field: "Produto" or "Nº de série".
    QString legendaCodigo() const { return serieVisivel ? "Nº de série" : "Produto"; }
};

// Totals of the sale, from soma(). Each already rounded to cents.
struct TotaisVenda {
    double Venda_Total_Bruto = 0, Venda_Total_Desconto = 0, Venda_Total_Liquido = 0,
           Venda_Total_Minimo = 0, Venda_Total_MO = 0, Venda_Total_Despesas = 0,
           Venda_Total_Devolucao = 0, Venda_Total_CR = 0;
    double Venda_Total_CP = 0;  // payable titles taken into the sale (liquido of tipo 10)
    double total = 0;           // "Total R$" (edtpgto): net − returns
    QString textoTotal() const; // Valor2d, unpadded
};

// Text colour of a grid row, by `tipo`.
enum class CorLinha { Padrao, Marinho, Vermelho, Marrom, Verde, Amarelo };

// One row of the sale grid: the `venda` row and its computed columns.
struct LinhaGrade {
    LinhaGrade(qint64 id, data::Row linha) : rowid(id), dados(std::move(linha)) {}
    qint64 rowid = 0;
    data::Row dados;       // every column of `venda`
    QString item_nro;      // row number, 3 digits ("001")
    QString showliquido;   // "  " + Valor2d(liquido) + " ", or "(-" + … + ")" for returns
    QString desc_tipo;     // "Venda", "Rcto.Título", "Devolução", "Despesas", "Serviços", ""
    QString total_custo;   // Valor2d(qtde × custo)
    QString total_lucro;   // Valor2d(liquido − qtde × custo)
    CorLinha cor = CorLinha::Padrao;
    bool fundoEntrega = false;  // produto_nao_entregue: yellow background
};

// What became of an Enter that adds the item.
enum class Adicao {
    Gravada,          // written; totals recomputed; item cleared (focus: code field)
    RecusadaMinimo,   // below the minimum price without access 236; item kept (focus: price)
    TituloSumiu,      // receivable title no longer in `cr`; nothing written
};

// The fields whose leaving recalculates the item.
enum class Campo { Codigo, Descricao, Quantidade, Preco, Desconto, Subtotal, Outro };

// What a preparation key in the code field did.
enum class Preparo {
    NaoTratada,  // not a preparation key here: type it
    Tratada,     // fields prepared, code field emptied
    Pesquisa,    // "+": open the product search (LocalizaProduto::pesquisaProduto)
};

class VendaAtual {
public:
    // Starts with an empty item and reads nothing yet; call soma() to show a
    // sale left in `venda` (its customer comes back with the start-up).
    VendaAtual(data::Database& dblocal, data::Database& banco, data::OperatorPrompt& prompt,
               data::Operador& operador, ConfigVenda config, const platform::Relogio& relogio);

    data::Database& dblocal() { return dblocal_; }
    data::Database& banco() { return banco_; }
    data::OperatorPrompt& prompt() { return prompt_; }
    data::Operador& operador() { return operador_; }
    const ConfigVenda& config() const { return config_; }
    ConfigVenda& config() { return config_; }
    QDateTime agora() const { return relogio_.agora(); }
    const platform::Relogio& relogio() const { return relogio_; }

    // ----- sale-level state (read and set by the sale screen) -----
    int Venda_Atendente_Codigo = 0;
    QString Venda_Atendente_Nome;
    int Venda_Vendedor_Codigo = 0;
    QString Venda_Vendedor_Nome;
    int Venda_Codigo_Cliente = 0;  // 0: no customer chosen
    QString Venda_Nome_Cliente;    // the customer field
    double Valor_CP = 0;           // payable titles taken into the sale
    int turno_numero = 0;          // the open shift, for the removed-items rows
    // A return to a supplier built from a recorded purchase: the purchase
    // (0: none) and whether its payables and cash-book rows go with it.
    int numero_compra_devolvida = 0;
    bool compra_estorna_financeiro = false;

    // What the sale-data dialog sets: the fiscal recipient, the sale's four
    // identification texts (captions in `path.idpdv1`..`idpdv4`), the
    // delivery address and a service charged to the customer (recorded as
    // a line of its own). The customer complement goes to the item's
    // `Venda_Produto_complementos`.
    link::TCadastro_cliente terminal_NFe_Destinatario;
    QString Venda_ID1, Venda_ID2, Venda_ID3, Venda_ID4;
    QString enderecoentrega, bairroentrega, cidadeentrega, obsentrega;
    int terminal_codigo_servico = 0;  // 0: no service
    QString terminal_descricao_servico;
    double terminal_valor_servico = 0;
    // The loaded pre-sale (numero 0: none).
    EstadoPreVenda prevenda;
    // The number of the last pre-sale stored from this terminal, 6 digits.
    QString Venda_Prevenda_Numero_Ultima;
    // A new sale starts without them: clears the customer (code and name),
    // the recipient, the identification texts, the delivery address, the
    // service, the loaded pre-sale and the return to a supplier (its
    // purchase and mode). The seller, the lines and the rest of the item
    // are left alone.
    void limpaDadosVenda();

    ItemVenda& item() { return item_; }
    const ItemVenda& item() const { return item_; }
    const TotaisVenda& totais() const { return totais_; }

    // ----- the item -----
    // Clears the item for the next one (focus: code field). `tipovenda`
    // and the return modes stay.
    void novoprod();

    // What the operator typed; texts read as the screen's number fields
    // (a text without a number reads as 0). A number of 100.000.000 or more
    // (data::kLimiteValor) is refused with an alert; the field keeps its value.
    void digitaCodigo(const QString& texto) { item_.ref = texto; }
    void digitaQuantidade(const QString& texto);
    void digitaPreco(const QString& texto);
    void digitaDesconto(const QString& texto);
    void digitaDescricao(const QString& texto) { item_.descricao = texto.left(60); }
    void digitaSerie(const QString& texto) { item_.serie = texto; }
    void digitaEntrega(bool entregar, const QString& data, const QString& hora);

    // Recalculation on leaving a field: quantity, discount and price
    // normalised; unit discount, net unit and line total recomputed. Leaving
    // the code or the description field turns a quantity of 0 into 1.
    void saiCampo(Campo campo);

    // The next step after taking a product (see tomaProduto).
    // Recusado: the product's row holds a value that is no amount (see
    // recusaProdutoInvalido); the operator was told and the item cleared.
    enum class Passo { FocoQuantidade, FocoDesconto, ConsultaPreco, Adicionar, Recusado };
    // Takes a found product (a `produtos` row) into the item. Item by item:
    // the item is recalculated as on leaving the code field and the next
    // step is the quantity field. Fast mode: Adicionar, or
    // ConsultaPreco when the price check is on (LocalizaProduto opens it and
    // then adds or clears). `balanca`: the quantity and price came from a
    // scale label; item by item the next step is then the discount field.
    Passo tomaProduto(const data::Row& produto, bool balanca = false);
    // A product whose price, cost, stock, tax values or current offer price
    // another program left non-finite or beyond data::kLimiteValor cannot be
    // sold: beep, an alert naming the product and the column, the item
    // cleared; true when refused. Nothing is computed from such a value.
    bool recusaProdutoInvalido(const data::Row& produto);
    // The refusal's beep and alert: product `codigo` - `descricao` has a
    // value in `coluna` that is no amount.
    void avisaValorInvalido(int codigo, const QString& descricao, const QString& coluna);

    // Enter in the discount field: writes the item (append when `novo`,
    // else rewrite the current line), recomputes the totals and clears the
    // item. Asks for access 236 when the net unit falls below the minimum.
    Adicao adicionaItem();

    // Preparation keys in the code field ("*", "-", "=", "/", "+") with the
    // field's `texto`. "*" works in both modes, the others in fast mode.
    Preparo teclaPreparacao(QChar tecla, const QString& texto);

    // "Alterar a descrição do item": allowed once a product is in the item.
    bool podeAlterarDescricao() const { return item_.temProduto(); }
    void liberaDescricao();  // sets descricao_alterada (focus: description)
    // Leaving the description field with `texto`: a change needs access
    // 223; refused, the description as found comes back. Returns whether
    // the typed text stands.
    bool saiDescricao(const QString& texto);

    // "Habita a edição do nº de série": only with a description present.
    bool podeLiberarSerie() const { return !item_.descricao.trimmed().isEmpty(); }
    void liberaSerie();   // shows edt_serie (focus: serial field)
    void fechaSerie();    // any key of the discount field: hidden, disabled, emptied

    // ----- the lines -----
    // Loads line `rowid` into the item for change (novo := false; focus:
    // quantity). A line of another kind than a product: beep, "Não é
    // possível alterar este ítem !!" and false.
    bool produto(qint64 rowid);
    bool podeAlterar(qint64 rowid);
    // Delete in the grid: asks "Apagar o ítem selecionado ?!"; on yes
    // writes the removed item to `pdv2` (shift number, `quemfez`) in a
    // transaction of `banco`, deletes the line and recomputes. Raises
    // DatabaseError when `banco` fails; the line then stays.
    bool apagaLinha(qint64 rowid);
    // The `pdv2` row (an item taken out of the sale: shift, product,
    // quantity, net unit, now, `quemfez`) of a `venda` line read with its
    // `codigo`, `qtde` and `liquidou`; nullopt for a line of code 0, which
    // leaves no trace. Used by apagaLinha and by "Limpar".
    std::optional<data::Values> linhaRemovida(const data::Row& linha) const;

    // Recomputes the totals from `venda`, each line counted as the grid
    // shows it, and keeps exactly one payment line in `venda1` per
    // payable-title line ("VALE COMPRAS", evento 0, `numero` = the title's
    // document, valor = vlnominal = −liquido, due today): added for a new
    // title, corrected when its amount changed, removed with its line;
    // repeated calls never add more. `finaliza_venda` changes nothing here:
    // the payment lines are already right whenever the closing screen looks.
    void soma(bool finaliza_venda = false);

    // The grid's rows in rowid order.
    std::vector<LinhaGrade> linhas();
    int quantidadeLinhas();


    // The rule behind the low-stock message and other lookups: reads
    // LeValor(Valor2d(x)) etc. Exposed for the lookup. A value that is no
    // number (infinite, NaN) comes back as it is: callers refuse such
    // values where they are read (recusaProdutoInvalido).
    static double r2(double x);
    static double r3(double x);

private:
    friend class LocalizaProduto;
    data::Acesso acesso() { return data::Acesso(banco_, prompt_, operador_); }
    void escreveLinha(const data::Values& valores);
    void digitaNumero(const QString& texto, double& campo);
    data::Values colunasComuns() const;
    // adicionaItem's parts: a title, a product, the item cleared after its
    // line is written.
    Adicao adicionaTitulo();
    Adicao adicionaProduto();
    Adicao linhaGravada();
    data::Values colunasProduto() const;
    void colunasEntrega(data::Values& v) const;
    void colunasDevolucao(data::Values& v) const;
    void reconciliaPagamentosCP(const std::vector<std::pair<QString, double>>& titulos);

    data::Database& dblocal_;
    data::Database& banco_;
    data::OperatorPrompt& prompt_;
    data::Operador& operador_;
    ConfigVenda config_;
    const platform::Relogio& relogio_;
    ItemVenda item_;
    TotaisVenda totais_;
};

}  // namespace balcora::sale
