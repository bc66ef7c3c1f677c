#pragma once
// Shared by the product-screen tests: a product builder and a fixture with
// the shop's tables on both backends, a working folder and the scripted
// operator.

#include <QDir>
#include <QRegularExpression>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <functional>

#include "data/schemabuilder.h"
#include "data/schemacatalog.h"
#include "screens/dialogos.h"
#include "support/scriptedprompt.h"
#include "support/loja.h"
#include "support/testdb.h"

namespace balcora::testsupport {

// A product with the fields the screens show; what is not set stays NULL.
// grava() fills the search text `produto` the way the back office does and
// gives the new code.
class ProdutoTeste {
  public:
    explicit ProdutoTeste(const QString& descricao) { campo("descricao", descricao); }
    ProdutoTeste& ref(const QString& v) { return campo("ref", v); }
    ProdutoTeste& marca(const QString& v) { return campo("marca", v); }
    ProdutoTeste& similar(const QString& v) { return campo("similar", v); }
    ProdutoTeste& barra(const QString& v) { return campo("barra", v); }
    ProdutoTeste& un(const QString& v) { return campo("un", v); }
    ProdutoTeste& venda(double v) { return campo("venda", v); }
    ProdutoTeste& qtde(double v) { return campo("qtde", v); }
    ProdutoTeste& minimo(double v) { return campo("minimo", v); }
    ProdutoTeste& campo(const QString& nome, const QVariant& v) {
        for (auto& [n, valor] : valores_)
            if (n == nome) {
                valor = v;
                return *this;
            }
        valores_.emplace_back(nome, v);
        return *this;
    }

    int grava(data::Database& db) const {
        const int codigo = db.scalar("SELECT coalesce(max(codigo), 0) + 1 FROM produtos").toInt();
        QStringList partes;
        for (const char* c : {"ref", "descricao", "barra", "marca", "linha"})
            partes << valor(c).toString();
        QString busca = partes.join(' ');
        busca.replace(QRegularExpression("[/\\\\,\"]"), " ");
        data::Values v = valores_;
        v.emplace_back("codigo", codigo);
        v.emplace_back("produto", busca.simplified());
        db.insert("produtos", v);
        return codigo;
    }

  private:
    QVariant valor(const char* nome) const {
        for (const auto& [n, v] : valores_)
            if (n == QLatin1String(nome)) return v;
        return {};
    }
    data::Values valores_;
};

// The shop's tables, the `sistema` row with the complement captions, a
// working folder and the scripted operator.
class ProdutosFixture : public BothBackends {
  protected:
    void SetUp() override {
        BothBackends::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        testsupport::Loja(db()).sistema({{"fantasia", "LOJA CENTRO"},
                                         {"filial", 1},
                                         {"desc_compl1_prod", "Cor"},
                                         {"desc_compl2_prod", "Tamanho"}});
    }
    QString pasta() const { return trabalho_.path(); }
    QString arquivo(const QString& nome) const { return QDir(trabalho_.path()).filePath(nome); }

    QTemporaryDir trabalho_;
    ScriptedPrompt prompt_;
};

// Runs `acao` on the first dialog of type T that opens while `abre` runs,
// and closes the dialog afterwards if `acao` left it open (a failed check
// must not leave a modal loop waiting).
template <class T>
void enquantoAberto(const std::function<void()>& abre, const std::function<void(T&)>& acao) {
    QuandoAbrir<T> quando([&](T& d) {
        acao(d);
        if (d.isVisible()) d.reject();
    });
    abre();
    EXPECT_EQ(quando.vezes(), 1) << "the screen did not open";
}

}  // namespace balcora::testsupport
