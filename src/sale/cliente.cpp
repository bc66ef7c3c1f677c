#include "sale/cliente.h"

#include <QStringList>

#include "data/sqltext.h"
#include "data/textos.h"
#include "data/valores.h"
#include "sale/comandos.h"
#include "sale/titulos.h"
#include "sale/vendaatual.h"

namespace balcora::sale {

namespace {

const QString kSemLinha = QStringLiteral("* * *");

bool soNumeros(const QString& t) {
    if (t.isEmpty()) return false;
    for (QChar c : t)
        if (!c.isDigit()) return false;
    return true;
}

std::optional<int> primeiro(data::Database& banco, const QString& coluna, const QVariant& valor) {
    const QVariant c = banco.scalar(
        "SELECT codigo FROM cliente WHERE " + data::sqlName(coluna) + " = ? ORDER BY codigo LIMIT 1",
        {valor});
    if (!c.isValid() || c.isNull()) return std::nullopt;
    return c.toInt();
}

// A typed text inside a LIKE pattern matches itself.
QString literalLike(const QString& texto) {
    QString t = texto;
    t.replace(u'\\', QStringLiteral("\\\\"));
    t.replace(u'%', QStringLiteral("\\%"));
    t.replace(u'_', QStringLiteral("\\_"));
    return t;
}

// Birthdays compare by day and month only.
bool mesmoDia(const QDate& a, const QDate& b) { return a.month() == b.month() && a.day() == b.day(); }

// The birthday notice of a `cliente` row already read (codigo, nome, dtnascim).
bool avisaAniversario(data::OperatorPrompt& prompt, const data::Row& c, int modo, const QDate& hoje) {
    if (modo < 1 || modo > 5) return false;
    const QDate nascimento = c.value("dtnascim").toDate();
    if (!nascimento.isValid()) return false;
    QString aviso;
    if (mesmoDia(nascimento, hoje)) {
        aviso = QStringLiteral("O Aniversário do cliente é hoje!");
    } else if (modo >= 2 && modo <= 4) {
        const int dias = modo == 2 ? 6 : modo == 3 ? 14 : 30;
        for (int i = 1; i <= dias && aviso.isEmpty(); ++i)
            if (mesmoDia(nascimento, hoje.addDays(i)))
                aviso = QStringLiteral("Aniversário do Cliente está próximo");
    } else if (modo == 5) {
        aviso = QStringLiteral("Alerta de Aniversário Sempre!");
    }
    if (aviso.isEmpty()) return false;
    const QStringList lista = {c.value("codigo").toString() + QStringLiteral(" - ") +
                               c.value("nome").toString().trimmed()};
    prompt.alertalista(aviso,
                       QStringLiteral("Data de nascimento é: ") + nascimento.toString("dd/MM/yyyy"),
                       &lista, false, data::Mensagem);
    return true;
}

QString marca(bool ligado, const QString& legenda) {
    return (ligado ? QStringLiteral("[X] ") : QStringLiteral("[ ] ")) + legenda;
}

}  // namespace

QString formataCpf(const QString& d) {
    if (d.size() != 11 || !soNumeros(d)) return d;
    return d.mid(0, 3) + u'.' + d.mid(3, 3) + u'.' + d.mid(6, 3) + u'-' + d.mid(9, 2);
}

QString formataCnpj(const QString& d) {
    if (d.size() != 14 || !soNumeros(d)) return d;
    return d.mid(0, 2) + u'.' + d.mid(2, 3) + u'.' + d.mid(5, 3) + u'/' + d.mid(8, 4) + u'-' +
           d.mid(12, 2);
}

std::optional<int> localizaCliente(data::Database& banco, const QString& textoDigitado) {
    const QString texto = textoDigitado.trimmed();
    if (texto.isEmpty()) return std::nullopt;
    if (texto.size() == 13 && data::validagtin(texto)) return primeiro(banco, "id", texto);
    if (texto.size() <= 9 && soNumeros(texto)) return primeiro(banco, "codigo", texto.toInt());
    const QString d = data::somentenumeros(texto);
    std::optional<int> c;
    if (d.size() == 11) {
        c = primeiro(banco, "cnpj", d);
        if (!c) c = primeiro(banco, "cnpj", formataCpf(d));
    } else if (d.size() == 14) {
        c = primeiro(banco, "cnpj", formataCnpj(d));
        if (!c) c = primeiro(banco, "cnpj", d);
    }
    if (!c) c = primeiro(banco, "ie", texto);
    if (!c) c = primeiro(banco, "fone", texto);
    return c;
}

link::TCadastro_cliente cadastroCliente(const data::Row& r) {
    const auto t = [&](const char* coluna) { return r.value(coluna).toString().trimmed(); };
    link::TCadastro_cliente d;
    d.codigo = r.value("codigo").toInt();
    d.cnpj = t("cnpj");
    d.ie = t("ie");
    d.im = t("im");
    d.nome = t("nome");
    d.fantasia = t("fantasia");
    d.endereco = t("endereco");
    d.numero = t("numero");
    d.complemento = t("complemento");
    d.bairro = t("bairro");
    d.cep = t("cep");
    d.cidade = t("cidade");
    d.uf = t("uf");
    bool ok = false;
    const int ibge = t("idcidade").toInt(&ok);
    d.id_cidade = ok && ibge > 0 ? ibge : -1;
    d.fone = t("fone");
    d.email = (t("email_nfe").isEmpty() ? t("email") : t("email_nfe")).toLower();
    return d;
}

double vencimentosCliente(data::Database& banco, int codigo, const QDate& hoje) {
    const int tolerancia = banco.scalar("SELECT tolerancia FROM sistema ORDER BY codigo LIMIT 1").toInt();
    qint64 centavos = 0;
    for (const auto& t : banco.select("SELECT valor, jurop, multap, vencimento FROM cr WHERE codigo = ? AND " +
                                          data::isNotTrue("baixado") + " AND " + data::isNotTrue("anulado"),
                                      {codigo}))
        centavos += qRound64(valorcorrigido(t.at(0).toDouble(), t.at(1).toDouble(), t.at(2).toDouble(),
                                            t.at(3).toDate(), tolerancia, hoje)
                                 .vl_total *
                             100);
    return double(centavos) / 100;
}

QString arquivoObsCliente(int codigo) { return QStringLiteral("obscli_%1.txt").arg(codigo); }

bool alertaaniversario(data::Database& banco, data::OperatorPrompt& prompt, int codigo, int modo,
                       const QDate& hoje) {
    if (modo < 1 || modo > 5) return false;
    const auto c = banco.selectOne("SELECT codigo, nome, dtnascim FROM cliente WHERE codigo = ?", {codigo});
    return c && avisaAniversario(prompt, *c, modo, hoje);
}

bool alertacliente(data::Database& banco, data::OperatorPrompt& prompt, int codigo,
                   const LeArquivo& lenotas) {
    const auto c = banco.selectOne("SELECT * FROM cliente WHERE codigo = ?", {codigo});
    if (!c || !c->value("alerta").toBool()) return false;
    const auto t = [&](const char* coluna) { return c->value(coluna).toString().trimmed(); };
    QStringList lista = {
        QStringLiteral("Nome fantasia / Apelido: ") + t("fantasia"),
        QStringLiteral("Endereço: ") + t("endereco") + QStringLiteral("  Número: ") + t("numero") +
            QStringLiteral("  Complemento: ") + t("complemento"),
        QStringLiteral("Bairro: ") + t("bairro") + QStringLiteral("  CEP: ") + t("cep"),
        QStringLiteral("Cidade: ") + t("cidade") + QStringLiteral("  UF: ") + t("uf"),
        QStringLiteral("CPF/CNPJ: ") + t("cnpj") + QStringLiteral("  RG/Insc.Estadual: ") + t("ie"),
        QStringLiteral("Telefone(s): ") + t("fone"),
        QStringLiteral("E-mail: ") + t("email"),
        QStringLiteral("Limite de Crédito R$: ") + data::Valor2d(c->value("limite").toDouble()).trimmed(),
        marca(c->value("limitar").toBool(), QStringLiteral("F2 - Limitar crédito")),
        marca(c->value("bloqueio").toBool(), QStringLiteral("F3 - Bloquear crédito")),
    };
    const data::Rows contatos = banco.select(
        "SELECT nome, telefone, email, descricao FROM cliente1 WHERE codigo = ? ORDER BY nome", {codigo});
    if (!contatos.empty()) {
        lista << QString() << QStringLiteral("Contatos");
        for (const auto& k : contatos) {
            QStringList partes;
            for (int i = 0; i < k.size(); ++i)
                if (const QString s = k.at(i).toString().trimmed(); !s.isEmpty()) partes << s;
            lista << QStringLiteral("  ") + partes.join(QStringLiteral(" - "));
        }
    }
    const QString nota = lenotas ? lenotas(arquivoObsCliente(codigo)).trimmed() : QString();
    if (!nota.isEmpty()) {
        lista << QString() << QStringLiteral("Observações");
        for (const QString& l : nota.split(u'\n')) lista << QStringLiteral("  ") + QString(l).remove(u'\r');
    }
    prompt.alertalista(QStringLiteral("A T E N Ç Ã O"), QString::number(codigo) + QStringLiteral(" - ") + t("nome"),
                       &lista, false, data::Mensagem);
    return true;
}

FiltroProdutos filtroCadastro(const FiltroCadastro& f) {
    QString condicao = QStringLiteral("codigo > 0");
    QVariantList params;
    const auto como = [&](const QString& expressao, const QString& texto, bool contem) {
        const QString t = texto.trimmed();
        if (t.isEmpty()) return;
        condicao += " AND upper(" + expressao + ") LIKE ? ESCAPE '\\'";
        params << (contem ? QStringLiteral("%") : QString()) + literalLike(t.toUpper()) + u'%';
    };
    const auto coluna = [](const char* c) { return "coalesce(" + data::sqlName(c) + ", '')"; };
    como(coluna("nome"), f.nome, false);
    como(coluna("fantasia"), f.fantasia, false);
    como(coluna("contato"), f.contato, true);
    como(coluna("profissao"), f.profissao, false);
    como(coluna("bairro"), f.bairro, false);
    como(coluna("cidade"), f.cidade, false);
    como(coluna("uf"), f.uf, false);
    como(coluna("email"), f.email, true);
    como(coluna("fone"), f.fone, true);
    como(coluna("obs"), f.obs, true);
    QStringList todas;
    for (const char* c : {"nome", "fantasia", "contato", "pagina", "profissao", "endereco", "bairro", "cidade",
                          "fone", "email", "cnpj", "ie", "im", "obs", "referencia", "pai", "mae", "conjuge",
                          "naturalidade"})
        todas << coluna(c);
    como(todas.join(QStringLiteral(" || ")), f.expressao, true);
    const auto escolha = [&](const char* c, Escolha e) {
        if (e == Escolha::Sim) condicao += " AND " + data::isTrue(c);
        if (e == Escolha::Nao) condicao += " AND " + data::isNotTrue(c);
    };
    escolha("cliente", f.clientes);
    escolha("fornecedor", f.fornecedores);
    return {condicao, params};
}

// ----- SelecaoCliente -----

SelecaoCliente::SelecaoCliente(VendaAtual& venda, TelasCliente& telas, int consumidor)
    : venda_(venda), telas_(telas), consumidor_(consumidor) {}

ResultadoCliente SelecaoCliente::selecionacliente(const QString& texto) {
    bool escolhido = false;
    if (!texto.trimmed().isEmpty()) {
        if (const auto c = localizaCliente(venda_.banco(), texto)) {
            escolhido = aplicaCliente(*c);
        } else {
            venda_.prompt().beep();
            venda_.prompt().alerta(QStringLiteral("O cliente solicitado não foi encontrado !"), data::Mensagem,
                                   kSemLinha);
        }
    } else if (const int c = telas_.buscacliente(venda_.Venda_Codigo_Cliente); c > 0) {
        escolhido = aplicaCliente(c);
    }
    ResultadoCliente r = rodape();
    r.escolhido = escolhido;
    return r;
}

bool SelecaoCliente::aplicaCliente(int codigo) {
    data::Database& banco = venda_.banco();
    const auto c = banco.selectOne("SELECT * FROM cliente WHERE codigo = ?", {codigo});
    if (!c) return false;
    const int modo = venda_.dblocal().scalar("SELECT alerta_aniver FROM path LIMIT 1").toInt();
    avisaAniversario(venda_.prompt(), *c, modo, venda_.agora().date());

    venda_.terminal_NFe_Destinatario = cadastroCliente(*c);
    venda_.Venda_Codigo_Cliente = codigo;
    venda_.Venda_Nome_Cliente = c->value("nome").toString().trimmed();

    if (const int rep = c->value("codigo_representante").toInt(); rep > 0) defineVendedor(venda_, rep);

    std::optional<data::Row> servico;
    if (c->value("servico_cobrar_taxa").toBool() && c->value("servico_codigo").toInt() > 0)
        servico = banco.selectOne("SELECT codigo, descricao, valor FROM servicos WHERE codigo = ?",
                                  {c->value("servico_codigo").toInt()});
    venda_.terminal_codigo_servico = servico ? servico->value("codigo").toInt() : 0;
    venda_.terminal_descricao_servico = servico ? servico->value("descricao").toString().trimmed() : QString();
    venda_.terminal_valor_servico = servico ? servico->value("valor").toDouble() : 0;
    return true;
}

ResultadoCliente SelecaoCliente::rodape() {
    ResultadoCliente r;
    const int cliente = venda_.Venda_Codigo_Cliente;
    r.terminal_cliente_finalizar = cliente > 0 ? cliente : consumidor_;
    if (cliente > 0)
        r.vencimentos = data::Valor2d(vencimentosCliente(venda_.banco(), cliente, venda_.agora().date())).trimmed();
    return r;
}

}  // namespace balcora::sale
