#pragma once
// A shop for the product history, the stock count and the promotion: the
// sale tests' shop (products typed on the sale screen through the lookup)
// plus recorded sales through fechacupom.

#include "closing/vendagravada.h"
#include "sale/vendafixture.h"

namespace balcora::produtostest {

class ProdutosFixture : public saletest::VendaFixture {
  protected:
    void SetUp() override {
        VendaFixture::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        loja().forma("DINHEIRO", 0);
    }

    // A sale of `itens` (code, quantity, price) recorded on `dia` at 10:00.
    void registraVenda(const QDate& dia, std::vector<testsupport::ItemParaGravar> itens, int cliente = 0) {
        testsupport::VendaParaGravar v;
        v.numero = ++vendas_;
        v.quando = QDateTime(dia, QTime(10, 0));
        v.dados.Venda_Codigo_Cliente = cliente;
        v.dados.Venda_Atendente_Codigo = 1;
        v.dados.Venda_Vendedor_Codigo = 2;
        double total = 0;
        for (const auto& i : itens) total += i.qtde * i.valor;
        v.itens = std::move(itens);
        v.pagamentos = {{"DINHEIRO", 0, total}};
        ASSERT_EQ(testsupport::gravaVenda(db(), v), v.numero);
    }

    // A line typed on the sale screen: code + Enter, the quantity and, when
    // given, the price, then Enter in the discount field.
    void digita(const QString& codigo, double qtde, double preco = -1) {
        ASSERT_EQ(localiza->edtrefEnter(codigo).tipo, sale::ResultadoCodigo::Produto);
        venda->digitaQuantidade(data::Valor3d(qtde));
        venda->saiCampo(sale::Campo::Quantidade);
        if (preco >= 0) {
            venda->digitaPreco(data::Valor2d(preco));
            venda->saiCampo(sale::Campo::Preco);
        }
        ASSERT_EQ(venda->adicionaItem(), sale::Adicao::Gravada);
    }

    double estoque(int codigo) {
        return db().scalar("SELECT qtde FROM produtos WHERE codigo=?", {codigo}).toDouble();
    }
    int conta(const QString& tabela) { return db().scalar("SELECT count(*) FROM " + tabela).toInt(); }

    int vendas_ = 0;
};

}  // namespace balcora::produtostest
