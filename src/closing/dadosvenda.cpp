/*
 * Holds the customer, seller, service, delivery and identification fields of the sale-data form in
 * campos_, loads them from the current sale in ativa, and writes them back to the sale in ok. Each
 * enter method reads the typed code, or runs the injected search when the field is empty, fills
 * fields from the database and returns a FocoDados naming where the focus goes next. The code,
 * document and seller last loaded from the register are kept aside, so ok re-checks only what was
 * typed afterwards. ok validates before writing anything, then writes the recipient and delivery
 * data even when it refuses a sale with no customer code.
 */
#include "closing/dadosvenda.h"

#include "closing/parcelas.h"
#include "data/sqltext.h"
#include "sale/vendaatual.h"

namespace balcora::closing {

namespace {

const char* const kNaoEncontrado = "O cadastro solicitado não foi encontrado !";
const char* const kSemCliente = "Selecione um cliente ou crie o cadastro !";

}  // namespace

// A missing row gives a null variant, whose empty text fails toInt, so both "not found" and a
// non-numeric id return -1.
int codigomunicipio(data::Database& banco, const QString& cidade, const QString& uf) {
    const QVariant id = banco.scalar("SELECT id FROM cidades WHERE cidade=? AND uf=?",
                                     {cidade.trimmed().toUpper(), uf.trimmed().toUpper()});
    bool ok = false;
    const int codigo = id.toString().toInt(&ok);
    return ok ? codigo : -1;
}

DadosVenda::DadosVenda(sale::VendaAtual& venda, Consumidor consumidor, PesquisasDadosVenda pesquisas)
    : venda_(venda),
      banco_(venda.banco()),
      consumidor_(std::move(consumidor)),
      pesquisas_(std::move(pesquisas)) {}

data::OperatorPrompt& DadosVenda::prompt() const { return venda_.prompt(); }

FocoDados DadosVenda::ativa() {
    // A sale with no customer takes the default consumer, which later sends the focus to the code
    // field.
    if (venda_.Venda_Codigo_Cliente == 0) {
        venda_.Venda_Codigo_Cliente = consumidor_.codigo;
        venda_.Venda_Nome_Cliente = consumidor_.nome;
    }
    // Captions of the four id fields come from the local path row; without a row legendas_ keep
    // their previous values.
    if (const auto p = venda_.dblocal().selectOne("SELECT idpdv1, idpdv2, idpdv3, idpdv4 FROM path"))
        for (int k = 0; k < 4; ++k) legendas_[k] = p->at(k).toString();
    auto& c = campos_;
    c.id[0] = venda_.Venda_ID1;
    c.id[1] = venda_.Venda_ID2;
    c.id[2] = venda_.Venda_ID3;
    c.id[3] = venda_.Venda_ID4;
    c.enderecoentrega = venda_.enderecoentrega;
    c.bairroentrega = venda_.bairroentrega;
    c.cidadeentrega = venda_.cidadeentrega;
    c.obsentrega = venda_.obsentrega;
    if (venda_.Venda_Vendedor_Codigo > 0) {
        // Marking the sale's seller as loaded stops ok from querying it again.
        funcCarregado_ = c.func = QString::number(venda_.Venda_Vendedor_Codigo);
        c.nomefunc = venda_.Venda_Vendedor_Nome;
    }
    if (venda_.terminal_codigo_servico > 0) {
        c.serv = QString::number(venda_.terminal_codigo_servico);
        c.descricaoserv = venda_.terminal_descricao_servico;
        c.valorserv = textoValor(venda_.terminal_valor_servico);
    } else {
        limpaServico();
    }
    const int cliente = venda_.Venda_Codigo_Cliente;
    // Only a customer other than the default consumer that is found in the register gives Ok;
    // otherwise the focus goes to the code.
    if (cliente != consumidor_.codigo && preencheCliente(cliente)) return FocoDados::Ok;
    return FocoDados::Codigo;
}

std::optional<data::Row> DadosVenda::preencheCliente(int codigo) {
    auto r = banco_.selectOne("SELECT * FROM cliente WHERE codigo=?", {codigo});
    // Without a row, no field and no loaded marker changes.
    if (!r) return std::nullopt;
    auto& c = campos_;
    const auto t = [&](const char* coluna) { return r->value(coluna).toString().trimmed(); };
    c.codigo = QString::number(codigo);
    c.nome = t("nome");
    c.cnpj = t("cnpj");
    c.ie = t("ie");
    c.endereco = t("endereco");
    c.numero = t("numero");
    c.complemento = t("complemento");
    c.bairro = t("bairro");
    c.cep = t("cep");
    c.cidade = t("cidade");
    c.uf = t("uf");
    c.fone = t("fone");
    c.email = t("email_nfe").toLower();
    // The loaded code, document and im let ok tell whether the operator changed them after
    // loading.
    codigoCarregado_ = c.codigo;
    cnpjCarregado_ = c.cnpj;
    imCarregado_ = t("im");
    return r;
}

FocoDados DadosVenda::enterCodigo() {
    // Non-numeric text gives 0, which is then looked up as customer 0.
    int codigo = campos_.codigo.trimmed().toInt();
    if (campos_.codigo.trimmed().isEmpty()) {
        if (!pesquisas_.clientes) return FocoDados::Codigo;  // nothing to search with
        codigo = pesquisas_.clientes();
        // A search returning 0 means nothing was chosen.
        if (codigo == 0) return FocoDados::Codigo;
    }
    const auto cliente = preencheCliente(codigo);
    if (!cliente) {
        venda_.prompt().beep();
        venda_.prompt().alerta(kNaoEncontrado, data::Mensagem, "* * *");
        campos_.codigo.clear();
        campos_.nome.clear();
        return FocoDados::Codigo;
    }
    // A customer charged for a service (a delivery fee) brings it along.
    if (!cliente->value("servico_cobrar_taxa").toBool() ||
        !preencheServico(cliente->value("servico_codigo").toInt()))
        limpaServico();
    return FocoDados::Ok;
}

FocoDados DadosVenda::enterFuncionario() {
    auto& c = campos_;
    int codigo = c.func.trimmed().toInt();
    if (c.func.trimmed().isEmpty()) {
        // With an empty field and no search, or a search returning 0, the focus stays on the
        // seller.
        codigo = pesquisas_.funcionarios ? pesquisas_.funcionarios() : 0;
        if (codigo == 0) return FocoDados::Funcionario;
    }
    const auto r = banco_.selectOne("SELECT codigo, nome FROM funcion WHERE codigo=?", {codigo});
    if (!r) {
        venda_.prompt().beep();
        venda_.prompt().alerta(kNaoEncontrado, data::Mensagem, "* * *");
        c.func.clear();
        c.nomefunc.clear();
        return FocoDados::Funcionario;
    }
    funcCarregado_ = c.func = QString::number(codigo);
    c.nomefunc = r->value("nome").toString().trimmed();
    return FocoDados::Proximo;
}

bool DadosVenda::preencheServico(int codigo) {
    const auto r = banco_.selectOne("SELECT descricao, valor FROM servicos WHERE codigo=?", {codigo});
    if (!r) return false;
    campos_.serv = QString::number(codigo);
    campos_.descricaoserv = r->value("descricao").toString().trimmed();
    campos_.valorserv = textoValor(r->value("valor").toDouble());
    return true;
}

void DadosVenda::limpaServico() {
    campos_.serv.clear();
    campos_.descricaoserv.clear();
    // The value resets to a formatted zero, not empty text.
    campos_.valorserv = textoValor(0);
}

FocoDados DadosVenda::enterServico() {
    const QString typed = campos_.serv.trimmed();
    if (typed.isEmpty()) {
        limpaServico();
        return FocoDados::Proximo;
    }
    int codigo = typed.toInt();
    // Non-numeric text or "0" opens the search; nothing chosen clears the service and keeps the
    // focus.
    if (codigo == 0) {
        codigo = pesquisas_.servicos ? pesquisas_.servicos() : 0;
        if (codigo == 0) {
            limpaServico();
            return FocoDados::Servico;
        }
    }
    if (!preencheServico(codigo)) {
        venda_.prompt().beep();
        venda_.prompt().alerta(kNaoEncontrado, data::Mensagem, "* * *");
        limpaServico();
        return FocoDados::Servico;
    }
    // A found service sends the focus to its value so the fee can be changed.
    return FocoDados::ValorServico;
}

FocoDados DadosVenda::carregaEndereco() {
    // An empty code first runs enterCodigo, whose result is ignored; the delivery is then built
    // from whatever fields hold, for example "RUA A", "10" and "" giving "RUA A, 10 " (the
    // trailing space is trimmed in ok).
    if (campos_.codigo.trimmed().isEmpty()) enterCodigo();
    auto& c = campos_;
    c.enderecoentrega = c.endereco + ", " + c.numero + " " + c.complemento;
    c.bairroentrega = c.bairro;
    c.cidadeentrega = c.cidade + " " + c.uf;
    c.obsentrega = c.fone;
    return FocoDados::Fica;
}

FocoDados DadosVenda::consultaEndereco() {
    if (!pesquisas_.cep) return FocoDados::Fica;
    const auto e = pesquisas_.cep(campos_.cep.trimmed(), campos_.uf.trimmed());
    // No answer, or one with an empty CEP, leaves every field untouched.
    if (!e || e->cep.trimmed().isEmpty()) return FocoDados::Fica;
    auto& c = campos_;
    c.cep = e->cep;
    c.endereco = e->logradouro.toUpper();
    c.bairro = e->bairro.toUpper();
    c.cidade = e->cidade.toUpper();
    c.uf = e->uf.toUpper();
    // The lookup gives no house number, so the focus goes there while it is empty.
    return c.numero.trimmed().isEmpty() ? FocoDados::Numero : FocoDados::Ok;
}

void DadosVenda::limpaCliente() {
    auto& c = campos_;
    // Identification, delivery, seller and service fields are kept.
    for (QString* t : {&c.codigo, &c.nome, &c.cnpj, &c.ie, &c.endereco, &c.numero, &c.complemento,
                       &c.bairro, &c.cep, &c.cidade, &c.uf, &c.fone, &c.email})
        t->clear();
    codigoCarregado_.clear();
    cnpjCarregado_.clear();
    imCarregado_.clear();
}

// Beeps, alerts and sets the focus; returns false so callers can return it directly.
bool DadosVenda::recusa(FocoDados& foco, FocoDados onde, const QString& mensagem) {
    venda_.prompt().beep();
    venda_.prompt().alerta(mensagem, data::Mensagem, "* * *");
    foco = onde;
    return false;
}

bool DadosVenda::ok(FocoDados& foco) {
    auto& c = campos_;
    const QString codigo = c.codigo.trimmed();
    // Checked first, so that a refusal writes nothing: what was typed by
    // hand must be a real document, and a code typed without Enter a
    // registered customer (its data then come from the register).
    if (!codigo.isEmpty() && codigo != codigoCarregado_ && !preencheCliente(codigo.toInt())) {
        c.codigo.clear();
        c.nome.clear();
        return recusa(foco, FocoDados::Codigo, kNaoEncontrado);
    }
    // A document equal to the one loaded from the register is not checked again.
    if (!c.cnpj.trimmed().isEmpty() && c.cnpj.trimmed() != cnpjCarregado_ && !cpfCnpjValido(c.cnpj)) {
        venda_.prompt().beep();
        venda_.prompt().alerta("O CPF / CNPJ informado não é válido !", data::Mensagem,
                               "Confira os dígitos do documento.");
        foco = FocoDados::Cnpj;
        return false;
    }
    const QString func = c.func.trimmed();
    // A seller typed without Enter is looked up here; one already loaded is not.
    if (!func.isEmpty() && func != funcCarregado_) {
        const auto r = banco_.selectOne("SELECT nome FROM funcion WHERE codigo=?", {func.toInt()});
        if (!r) {
            c.func.clear();
            c.nomefunc.clear();
            return recusa(foco, FocoDados::Funcionario, kNaoEncontrado);
        }
        funcCarregado_ = func;
        c.nomefunc = r->at(0).toString().trimmed();
    }

    // The recipient: the typed data, with the code (0 for a name and a
    // document typed without one).
    link::TCadastro_cliente d;
    // An empty code converts to 0.
    d.codigo = codigo.toInt();
    d.cnpj = c.cnpj.trimmed();
    d.ie = c.ie.trimmed().toUpper();
    // im comes only from the register load, so a recipient without a code has none.
    d.im = codigo.isEmpty() ? QString() : imCarregado_;
    d.nome = c.nome.trimmed().toUpper();
    d.endereco = c.endereco.trimmed().toUpper();
    d.numero = c.numero.trimmed().toUpper();
    d.complemento = c.complemento.trimmed().toUpper();
    d.bairro = c.bairro.trimmed().toUpper();
    d.cep = c.cep.trimmed();
    d.cidade = c.cidade.trimmed().toUpper();
    d.uf = c.uf.trimmed().toUpper();
    // -1 when the city is empty or not found in cidades.
    d.id_cidade = d.cidade.isEmpty() ? -1 : codigomunicipio(banco_, d.cidade, d.uf);
    d.fone = c.fone.trimmed().toUpper();
    d.email = c.email.trimmed().toLower();
    venda_.terminal_NFe_Destinatario = d;

    venda_.Venda_ID1 = c.id[0].trimmed().toUpper();
    venda_.Venda_ID2 = c.id[1].trimmed().toUpper();
    venda_.Venda_ID3 = c.id[2].trimmed().toUpper();
    venda_.Venda_ID4 = c.id[3].trimmed().toUpper();
    venda_.enderecoentrega = c.enderecoentrega.trimmed().toUpper();
    venda_.bairroentrega = c.bairroentrega.trimmed().toUpper();
    venda_.cidadeentrega = c.cidadeentrega.trimmed().toUpper();
    venda_.obsentrega = c.obsentrega.trimmed().toUpper();
    venda_.terminal_codigo_servico = c.serv.trimmed().toInt();
    // With service code 0, description and value are dropped even if the fields still hold text.
    venda_.terminal_descricao_servico =
        venda_.terminal_codigo_servico > 0 ? c.descricaoserv : QString();
    venda_.terminal_valor_servico = venda_.terminal_codigo_servico > 0 ? leValor(c.valorserv) : 0;

    if (!func.isEmpty()) {
        venda_.Venda_Vendedor_Codigo = func.toInt();
        venda_.Venda_Vendedor_Nome = c.nomefunc;
    } else if (venda_.Venda_Vendedor_Codigo > 0) {
        funcCarregado_ = c.func = QString::number(venda_.Venda_Vendedor_Codigo);
        c.nomefunc = venda_.Venda_Vendedor_Nome;
    }

    // The recipient, ids, delivery, service and seller are already on the sale when this refuses;
    // only the customer code and name and the item complement need a code.
    if (codigo.isEmpty()) return recusa(foco, FocoDados::Codigo, kSemCliente);
    venda_.Venda_Codigo_Cliente = d.codigo;
    venda_.Venda_Nome_Cliente = d.nome;
    // The recipient's complement is also copied to the current item's Venda_Produto_complementos.
    venda_.item().Venda_Produto_complementos = d.complemento;
    return true;
}

}  // namespace balcora::closing
