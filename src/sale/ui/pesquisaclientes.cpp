#include "sale/ui/pesquisaclientes.h"

#include "data/sqltext.h"
#include "sale/ui/modelopesquisa.h"

namespace balcora::sale {

namespace {

QList<Coluna> colunasClientes() {
    return {
        {"codigo", QStringLiteral("Código"), Formato::Inteiro},
        {"nome", QStringLiteral("Nome do Cliente")},
        {"fantasia", QStringLiteral("Nome Fantasia")},
        {"fone", QStringLiteral("Telefone(s)")},
        {"cnpj", QStringLiteral("CPF / CNPJ")},
    };
}

// Read for the fields under the grid.
QStringList camposDetalhe() {
    return {"endereco", "numero", "complemento", "bairro", "cep", "cidade", "uf",
            "email",    "ie",     "pagina",      "obs"};
}

QString colunaOrdem(OrdemCliente o) {
    switch (o) {
        case OrdemCliente::Codigo:
            return QStringLiteral("codigo");
        case OrdemCliente::Cnpj:
            return QStringLiteral("cnpj");
        case OrdemCliente::Nome:
            break;
    }
    return QStringLiteral("nome");
}

}  // namespace

FiltroProdutos palavrasCliente(data::Backend backend, const QString& texto) {
    const QString padrao = padraobusca(texto);
    QStringList condicoes;
    QVariantList params;
    for (const char* c :
         {"nome", "fantasia", "cidade", "bairro", "contato", "referencia", "fone", "endereco"}) {
        const data::BoundStatement b = data::wordSearch(backend, QStringLiteral("cliente"), c, padrao);
        condicoes << '(' + b.sql + ')';
        params += b.params;
    }
    return {condicoes.join(QStringLiteral(" OR ")), params};
}

PesquisaClientes::PesquisaClientes(data::Database& banco)
    : banco_(banco),
      grade_(banco, QStringLiteral("cliente"), camposDetalhe(), colunasClientes()),
      nomes_(banco, QStringLiteral("cliente"), {}, {{"nome", QStringLiteral("Nome do Cliente")}}) {
    // Names in the order people read them (JOÃO before JORGE).
    grade_.ordemPortuguesa({QStringLiteral("nome")});
    nomes_.ordemPortuguesa({QStringLiteral("nome")});
}

void PesquisaClientes::mostra(const FiltroProdutos& filtro, int atual) {
    grade_.define(filtro, colunaOrdem(ordem_));
    if (atual > 0)
        grade_.posicionaCodigo(atual);
    else
        grade_.primeiro();
}

void PesquisaClientes::abre(const FiltroProdutos& filtro, int atual) {
    chamador_ = base_ = filtro;
    ordem_ = OrdemCliente::Nome;
    mostra(base_, atual < 1 ? 1 : atual);
}

void PesquisaClientes::ordena(OrdemCliente ordem, int atual) {
    ordem_ = ordem;
    mostra(grade_.filtro(), atual);
}

void PesquisaClientes::filtra(const FiltroProdutos& filtro, int atual) {
    base_ = combina(chamador_, filtro);
    mostra(base_, atual);
}

void PesquisaClientes::desfiltra(int atual) {
    chamador_ = base_ = {};
    mostra(base_, atual);
}

void PesquisaClientes::busca(const QString& texto) {
    if (texto.isEmpty()) {
        mostra(base_, 0);
        return;
    }
    nomes_.define(base_, QStringLiteral("nome"));
    if (const auto chave = nomes_.localiza(texto)) {
        mostra(base_, chave->codigo);
        return;
    }
    mostra(combina(base_, palavrasCliente(banco_.backend(), texto)), 0);
}

}  // namespace balcora::sale
