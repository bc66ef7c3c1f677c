#include "sale/ui/tfrmbuscacli.h"

#include <QDesktopServices>
#include <QDir>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QUrl>

#include "sale/ui/tfrmfiltro.h"

namespace balcora::sale {

namespace {

// The current customer's fields under the grid: caption and field.
const std::pair<const char*, const char*> kDetalhes[] = {
    {"Código", "codigo"},         {"Nome", "nome"},           {"Endereço", "endereco"},
    {"Número", "numero"},         {"Complemento", "complemento"}, {"Bairro", "bairro"},
    {"CEP", "cep"},               {"Cidade", "cidade"},       {"UF", "uf"},
    {"Telefone(s)", "fone"},      {"E-mail", "email"},        {"CPF / CNPJ", "cnpj"},
    {"RG/Insc.Estadual", "ie"},   {"Nome Fantasia", "fantasia"}, {"Página", "pagina"},
    {"Observações", "obs"},
};

}  // namespace

Tfrmbuscacli::Tfrmbuscacli(data::Database& banco, data::OperatorPrompt& prompt, data::Operador& operador,
                           ConfiguracaoBuscaCli configuracao, QWidget* parent)
    : TelaLista(&prompt, parent),
      banco_(banco),
      prompt_(prompt),
      operador_(operador),
      cfg_(std::move(configuracao)),
      logica_(banco) {
    auto* pndetalhes = new QWidget(this);
    pndetalhes->setObjectName("pndetalhes");
    auto* form = new QGridLayout(pndetalhes);
    int i = 0;
    for (const auto& [legenda, campo] : kDetalhes) {
        auto* e = new QLineEdit(pndetalhes);
        e->setObjectName(QStringLiteral("db") + QString::fromLatin1(campo));
        e->setReadOnly(true);
        e->setFocusPolicy(Qt::NoFocus);
        form->addWidget(new QLabel(QString::fromUtf8(legenda), pndetalhes), i / 4, (i % 4) * 2);
        form->addWidget(e, i / 4, (i % 4) * 2 + 1);
        detalhes_ << qMakePair(QString::fromLatin1(campo), e);
        ++i;
    }

    ui::DeclaracaoLista d;
    d.nome = "frmbuscacli";
    d.titulo = QStringLiteral("Pesquisa no Cadastro de Clientes");
    d.tamanho = {980, 640};
    d.grade = "gridclientes";
    d.pesquisa = &logica_;
    d.legendaBusca = QStringLiteral("Procurar por (F12 - Limpar )");
    d.ordenacoes = {{QStringLiteral("F7 - Código"), "rbcodigo", Qt::Key_F7},  // OrdemCliente
                    {QStringLiteral("F8 - Nome"), "rbnome", Qt::Key_F8},
                    {QStringLiteral("F9 - CPF / CNPJ"), "rbcnpj", Qt::Key_F9}};
    d.layout = QDir(cfg_.pastatrabalho).filePath(QStringLiteral("gridbuscacliwq.cnf"));
    d.falha = QStringLiteral("Não foi possível ler os clientes !");
    d.editor = {[this](int atual) { return novo(atual); }, [this](int atual) { return altera(atual); }};
    d.comandos = {
        {QStringLiteral("F3 - Historico"), "bthistorico", Qt::Key_F3, {},
         [this] {
             if (atual() > 0 && cfg_.ganchos.historico) cfg_.ganchos.historico(atual());
         }},
        {QStringLiteral("F10 - Filtragem"), "btfiltro", Qt::Key_F10, {}, [this] { filtragem(); }},
        {QStringLiteral("F11 - Desfiltrar"), "btdesfiltrar", Qt::Key_F11, {},
         [this] {
             logica_.desfiltra(atual());
             posiciona();
         }},
        {QStringLiteral("Página"), "btpagina", 0, {}, [this] { pagina(); }},
    };
    d.aoEscolher = [this](const data::Row& linha) {
        const int codigo = linha.value("codigo").toInt();
        alertacliente(banco_, prompt_, codigo, cfg_.lenotas);
        return std::optional<int>(codigo);
    };
    d.aoMover = [this] {
        const data::Row* r = linhaAtual();
        for (const auto& [campo, e] : detalhes_) e->setText(r ? r->value(campo).toString().trimmed() : QString());
    };
    d.abaixo = {pndetalhes};
    declara(std::move(d));
}

void Tfrmbuscacli::abre(const FiltroProdutos& filtro, int codigo_cliente_selecionado) {
    logica_.abre(filtro, codigo_cliente_selecionado);
    posiciona();
}

void Tfrmbuscacli::recusa(const QString& mensagem, const QString& detalhe) {
    prompt_.beep();
    prompt_.alerta(mensagem, data::Mensagem, detalhe);
}

int Tfrmbuscacli::novo(int atual) {
    if (!data::Acesso(banco_, prompt_, operador_).temacesso(200)) {
        recusa(QStringLiteral("Usuário não autorizado a realizar a a operação !"));
        return 0;
    }
    const int codigo = cfg_.ganchos.novo ? cfg_.ganchos.novo() : 0;
    return codigo > 0 ? codigo : atual;
}

int Tfrmbuscacli::altera(int codigo) {
    if (codigo <= 0) return 0;
    if (codigo == 1) {
        recusa(QStringLiteral("O consumifor não pode ser alterado !"));
        return 0;
    }
    if (!data::Acesso(banco_, prompt_, operador_).temacesso(200)) {
        recusa(QStringLiteral("Usuário não autorizado a realizar a a operação !(200)"));
        return 0;
    }
    if (cfg_.ganchos.altera) cfg_.ganchos.altera(codigo);
    return codigo;
}

void Tfrmbuscacli::filtragem() {
    Tfrmfiltro dlg(this);
    dlg.exec();
    if (dlg.acao() == Tfrmfiltro::Acao::Aplicar)
        logica_.filtra(filtroCadastro(dlg.filtro()), atual());
    else if (dlg.acao() == Tfrmfiltro::Acao::Limpar)
        logica_.desfiltra(atual());
    else
        return;
    posiciona();
}

void Tfrmbuscacli::pagina() {
    const data::Row* r = linhaAtual();
    const QString endereco = r ? r->value("pagina").toString().trimmed() : QString();
    if (endereco.isEmpty()) {
        recusa(QStringLiteral("O cliente selecionado não possui página para navegar !"));
        return;
    }
    const QUrl url(endereco.contains(QStringLiteral("://")) ? endereco : QStringLiteral("http://") + endereco);
    // Only a web page: an address typed in the register never opens a local
    // file or hands itself to another program's scheme.
    if (!url.isValid() || (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https"))) {
        recusa(QStringLiteral("O cliente selecionado não possui página para navegar !"), endereco);
        return;
    }
    if (cfg_.ganchos.navega)
        cfg_.ganchos.navega(url.toString());
    else
        QDesktopServices::openUrl(url);
}

int TelasClienteQt::buscacliente(int atual) {
    Tfrmbuscacli tela(banco_, prompt_, operador_, cfg_, parent_);
    tela.abre({}, atual);
    tela.exec();
    return tela.escolhido();
}

}  // namespace balcora::sale
