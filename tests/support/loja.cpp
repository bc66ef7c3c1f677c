/*
 * Builds a test shop by inserting rows through `com`, which lays caller-given values over each
 * builder's defaults. `LojaFixture` creates the shop on the base's `db()` and a separate SQLite
 * terminal database only after the base set-up succeeds, and drops the shop first on tear-down.
 */
#include "support/loja.h"

#include "data/schemabuilder.h"
#include "data/schemacatalog.h"

namespace balcora::testsupport {

namespace {

// Each name in `mais` replaces the value of every case-insensitively equal name in `base`, keeping
// `base`'s spelling, or is appended when none matches; e.g. {codigo 1} with {CODIGO 2, nome X}
// gives {codigo 2, nome X}.
data::Values com(data::Values base, const data::Values& mais) {
    for (const auto& [nome, valor] : mais) {
        bool trocado = false;
        for (auto& [n, v] : base)
            if (n.compare(nome, Qt::CaseInsensitive) == 0) {
                v = valor;
                trocado = true;
            }
        if (!trocado) base.push_back({nome, valor});
    }
    return base;
}

}  // namespace

Loja::Loja(data::Database& banco, bool aplica) : banco_(banco) {
    if (aplica) data::applySchema(banco_, data::SchemaCatalog::standard(), "banco");
}

Loja& Loja::sistema(const data::Values& valores) {
    banco_.insert("sistema", com({{"codigo", 1}}, valores));
    return *this;
}

Loja& Loja::forma(const QString& descricao, int evento, const data::Values& mais) {
    banco_.insert("formas", com({{"descricao", descricao}, {"evento", evento}}, mais));
    return *this;
}

Loja& Loja::cliente(int codigo, const QString& nome, const data::Values& mais) {
    banco_.insert("cliente", com({{"codigo", codigo}, {"nome", nome}}, mais));
    return *this;
}

Loja& Loja::funcionario(int codigo, const QString& nome, const data::Values& mais,
                        std::initializer_list<int> acessos) {
    banco_.insert("funcion", com({{"codigo", codigo}, {"nome", nome}}, mais));
    // One `acessos` row per access, keyed by the employee's code; an empty list adds none.
    for (int acesso : acessos) banco_.insert("acessos", {{"codigo", codigo}, {"acesso", acesso}});
    return *this;
}

Loja& Loja::produto(const data::Values& valores) {
    banco_.insert("produtos", valores);
    return *this;
}

Loja& Loja::emitenteNfce(const data::Values& mais, const data::Values& configuracao) {
    // Goes through `sistema`, so `codigo` 1 is the default there too and `mais` can override any
    // field.
    sistema(com({{"razao", "LOJA TESTE LTDA"},
                 {"fantasia", "LOJA TESTE"},
                 {"cnpj", "11.222.333/0001-81"},
                 {"ie", "111.111.111.111"},
                 {"endereco", "RUA DAS FLORES"},
                 {"nro", "100"},
                 {"bairro", "CENTRO"},
                 {"cidade", "SAO PAULO"},
                 {"uf", "SP"},
                 {"cep", "01001-000"}},
                mais));
    // The city row is inserted as is, without `com`, so callers cannot change it.
    banco_.insert("cidades", {{"id", "3550308"}, {"uf", "SP"}, {"cidade", "SAO PAULO"}});
    banco_.insert("confignf", com({{"operacao", 0},
                                   {"crt", 0},
                                   {"NFCE_sem_ST_Cfop", "102"},
                                   {"NFCE_sem_ST_Cst", "102"},
                                   {"NFCe_Servicos_forma", 0},
                                   {"NFCe_Despesas_forma", 0},
                                   {"NFCE_Serie", 1}},
                                  configuracao));
    return *this;
}

TerminalLocal::TerminalLocal() {
    data::applySchema(local_.db(), data::SchemaCatalog::standard(), "dblocal");
}

void LojaFixture::SetUp() {
    BothBackends::SetUp();
    // Stops when the base skipped or failed, so no shop is built on a database that is not there.
    if (IsSkipped() || HasFatalFailure()) return;
    loja_ = std::make_unique<Loja>(db());
    local_ = std::make_unique<TerminalLocal>();
}

void LojaFixture::TearDown() {
    // The shop holds a reference to `db()`, so it is dropped before the base tears down.
    loja_.reset();
    BothBackends::TearDown();
}

}  // namespace balcora::testsupport
