/*
 * Holds the customer register's rules and storage: the checks of the document and
 * state-registration fields, the customer-card id, available credit, the lookup of a customer by
 * document digits, contacts in `cliente1`, and loading, searching and saving a customer. `salva`
 * first looks for another customer with the same digits and, if the operator agrees, turns the
 * save into an update of that one. It then settles code and id, writes one insert or update in a
 * transaction, and only after the commit writes the note and sends the stored row to the back
 * office. Every `LigacaoCadastro` callback may be absent and is then skipped.
 */
#include "customers/cadastrocliente.h"

#include "customers/inscricaoestadual.h"
#include "data/contadores.h"
#include "data/sqltext.h"
#include "data/textos.h"
#include "data/transaction.h"
#include "sale/cliente.h"

namespace balcora::customers {

namespace {

// Formatting depends only on the count of digits: 11 gives a CPF, 14 a CNPJ, and any other count
// is returned unchanged.
QString documentoFormatado(const QString& d) {
    return d.size() == 11 ? sale::formataCpf(d) : d.size() == 14 ? sale::formataCnpj(d) : d;
}

// Both the length and the check digits must agree; 11 digits are never tested as a CNPJ.
bool documentoValido(const QString& d) {
    return (d.size() == 11 && data::cpfValido(d)) || (d.size() == 14 && data::cnpjValido(d));
}

// An invalid date becomes a null of date type, so the column is written as NULL rather than as an
// invalid date.
QVariant textoOuNulo(const QDate& d) { return d.isValid() ? QVariant(d) : QVariant(QMetaType(QMetaType::QDate)); }
// A code of 0 or below means none and is stored as NULL.
QVariant codigoOuNulo(int c) { return c > 0 ? QVariant(c) : QVariant(QMetaType(QMetaType::Int)); }

// The document's digits of a `cnpj` column, in SQL: the punctuation a
// document is written with taken out.
const char* kDigitosCnpj =
    "replace(replace(replace(replace(coalesce(cnpj, ''), '.', ''), '-', ''), '/', ''), ' ', '')";

}  // namespace

std::optional<QString> documentoDigitado(const QString& texto) {
    const QString d = data::somentenumeros(texto);
    // Only blank text counts as empty; text of punctuation alone has no digits, fails validation
    // and gives nullopt.
    if (texto.trimmed().isEmpty()) return QString();
    if (!documentoValido(d)) return std::nullopt;
    return documentoFormatado(d);
}

std::optional<QString> inscricaoDigitada(const QString& ie, const QString& documento, const QString& uf) {
    // Only a 14-digit document (a company) or a typed registration is checked; for an 11-digit CPF
    // the registration comes back exactly as typed.
    if (data::somentenumeros(documento).size() != 14 || ie.trimmed().isEmpty()) return ie;
    if (!inscricaoValida(ie, uf)) return std::nullopt;
    return formataInscricao(ie, uf);
}

// Example: branch 3 and code 125 give "54" + "03" + "00000125" = "540300000125", then its check
// digit makes 13 characters. `right` keeps only the last 2 or 8 digits of larger numbers, so
// branch 123 gives "23".
QString idCliente(int filial, int codigo) {
    const QString base = QStringLiteral("54") + QStringLiteral("%1").arg(filial, 2, 10, QChar(u'0')).right(2) +
                         QStringLiteral("%1").arg(codigo, 8, 10, QChar(u'0')).right(8);
    return base + data::digitoEAN13(base);
}

// Blocking wins over any limit; the fixed amount stands for no limit.
double creditoDisponivel(bool bloqueio, bool limitar, double limite) {
    if (bloqueio) return 0;
    return limitar ? limite : 9999999.00;
}

// `exceto` leaves out the customer being edited, so it does not match itself; with the default 0
// every customer is searched.
std::optional<int> clienteComDocumento(data::Database& banco, const QString& documento, int exceto) {
    const QString d = data::somentenumeros(documento);
    if (d.isEmpty()) return std::nullopt;
    // The two usual writings through the index first; then any other
    // punctuation the register may hold (typed by other programs).
    QVariant c = banco.scalar("SELECT codigo FROM cliente WHERE cnpj IN (?, ?) AND codigo <> ? ORDER BY codigo + 0 LIMIT 1",
                              {documentoFormatado(d), d, exceto});
    if (!c.isValid() || c.isNull()) {
        // However punctuated, a document begins with its first two digits:
        // the index reads only the documents that begin so.
        const QString inicio = d.left(2);
        QString sql = QStringLiteral("SELECT codigo FROM cliente WHERE cnpj >= ? AND ") + kDigitosCnpj +
                      " = ? AND codigo <> ?";
        QVariantList params = {inicio, d, exceto};
        // The upper bound is the next two-digit prefix, e.g. "12" searches cnpj from "12" up to
        // but not including "13". It is skipped for "99", since "100" sorts below "99" as text and
        // the range would be empty. It is also skipped for a one-digit document.
        if (inicio.size() == 2 && inicio != QLatin1String("99")) {
            sql += " AND cnpj < ?";
            params << QString::number(inicio.toInt() + 1).rightJustified(2, u'0');
        }
        // "codigo + 0": walking the key's index in order, looking for a
        // document nobody has, would read the whole register.
        c = banco.scalar(sql + " ORDER BY codigo + 0 LIMIT 1", params);
    }
    // An invalid or NULL value means neither query found a match.
    if (!c.isValid() || c.isNull()) return std::nullopt;
    return c.toInt();
}

std::vector<Contato> contatosCliente(data::Database& banco, int codigo) {
    std::vector<Contato> r;
    // Contacts are sorted by name with the database's text ordering, and every field is trimmed
    // for display and for the later matching in `gravaContato` and `apagaContato`.
    for (const auto& l : banco.select("SELECT nome, descricao, telefone, email FROM cliente1 WHERE codigo = ? ORDER BY " +
                                          banco.ordemTexto("nome"),
                                      {codigo}))
        r.push_back({l.value("nome").toString().trimmed(), l.value("descricao").toString().trimmed(),
                     l.value("telefone").toString().trimmed(), l.value("email").toString().trimmed()});
    return r;
}

namespace {
// `cliente1` has no key of its own: a contact is the row that reads so.
const char* kEsteContato =
    "codigo = ? AND coalesce(nome, '') = ? AND coalesce(descricao, '') = ? AND coalesce(telefone, '') = ? "
    "AND coalesce(email, '') = ?";
// Parameters in the same order as the placeholders of `kEsteContato`.
QVariantList desteContato(int codigo, const Contato& c) {
    return {codigo, c.nome, c.descricao, c.telefone, c.email};
}
}  // namespace

bool gravaContato(data::Database& banco, int codigo, const std::optional<Contato>& antigo, const Contato& novo) {
    // Refused only when both the name and the phone are blank; either one alone is enough to save.
    if (novo.nome.trimmed().isEmpty() && novo.telefone.trimmed().isEmpty()) return false;
    const data::Values v = {{"nome", novo.nome.trimmed().toUpper()},
                            {"descricao", novo.descricao.trimmed().toUpper()},
                            {"telefone", novo.telefone.trimmed()},
                            {"email", novo.email.trimmed().toLower()}};
    data::Transaction t(banco);
    if (antigo) {
        // Every row that reads exactly as `antigo` is changed, so identical duplicates change
        // together; `apagaContato` likewise deletes all of them.
        banco.update("cliente1", v, kEsteContato, desteContato(codigo, *antigo));
    } else {
        data::Values comCodigo = v;
        // The customer code goes first, ahead of the contact's four columns.
        comCodigo.insert(comCodigo.begin(), {"codigo", codigo});
        banco.insert("cliente1", comCodigo);
    }
    t.commit();
    return true;
}

void apagaContato(data::Database& banco, int codigo, const Contato& contato) {
    data::Transaction t(banco);
    banco.exec(QStringLiteral("DELETE FROM cliente1 WHERE ") + kEsteContato, desteContato(codigo, contato));
    t.commit();
}

QString arquivoNota(int codigo) { return sale::arquivoObsCliente(codigo); }

CadastroCliente::CadastroCliente(data::Database& banco, data::OperatorPrompt& prompt,
                                 const platform::Relogio& relogio, LigacaoCadastro ligacao)
    : banco_(banco), prompt_(prompt), relogio_(relogio), ligacao_(std::move(ligacao)) {}

std::optional<FichaCliente> CadastroCliente::carrega(int codigo) {
    const auto r = banco_.selectOne("SELECT * FROM cliente WHERE codigo = ?", {codigo});
    // No row for `codigo` gives nullopt; texts are trimmed, and the note is read only when
    // `lenota` is set.
    if (!r) return std::nullopt;
    const auto t = [&](const char* c) { return r->value(c).toString().trimmed(); };
    FichaCliente f;
    f.codigo = codigo;
    f.id = t("id");
    f.nome = t("nome");
    f.fantasia = t("fantasia");
    f.endereco = t("endereco");
    f.numero = t("numero");
    f.complemento = t("complemento");
    f.bairro = t("bairro");
    f.referencia = t("referencia");
    f.cep = t("cep");
    f.cidade = t("cidade");
    f.uf = t("uf");
    f.cnpj = t("cnpj");
    f.ie = t("ie");
    f.fone = t("fone");
    f.email = t("email");
    f.email_nfe = t("email_nfe");
    f.email_financeiro = t("email_financeiro");
    f.contato = t("contato");
    f.pagina = t("pagina");
    f.datacadastro = r->value("datacadastro").toDate();
    f.dtnascim = r->value("dtnascim").toDate();
    f.pai = t("pai");
    f.mae = t("mae");
    f.conjuge = t("conjuge");
    f.naturalidade = t("naturalidade");
    f.limite = r->value("limite").toDouble();
    f.servico_codigo = r->value("servico_codigo").toInt();
    f.servico_cobrar_taxa = r->value("servico_cobrar_taxa").toBool();
    f.limitar = r->value("limitar").toBool();
    f.bloqueio = r->value("bloqueio").toBool();
    f.cliente = r->value("cliente").toBool();
    f.fornecedor = r->value("fornecedor").toBool();
    f.alerta = r->value("alerta").toBool();
    f.codigo_representante = r->value("codigo_representante").toInt();
    if (ligacao_.lenota) f.nota = ligacao_.lenota(arquivoNota(codigo));
    return f;
}

Procura CadastroCliente::procuraDocumento(const QString& texto, FichaCliente& ficha) {
    const QString d = data::somentenumeros(texto);
    // The register is searched for any 11- or 14-digit document before validation, so a stored
    // document with wrong check digits is still found.
    if (d.size() == 11 || d.size() == 14) {
        if (const auto c = clienteComDocumento(banco_, d)) {
            if (auto f = carrega(*c)) {
                ficha = *f;
                return Procura::Registrado;
            }
        }
    }
    // An invalid document leaves `ficha` untouched.
    if (!documentoValido(d)) return Procura::Invalido;
    link::TCadastro_cliente r;
    // Without `consultaparticipante` the back office counts as not having the document.
    const bool achou = ligacao_.consultaparticipante && ligacao_.consultaparticipante(d, r);
    if (achou) {
        ficha.nome = r.nome.toUpper();
        ficha.fantasia = r.fantasia.toUpper();
        ficha.endereco = r.endereco.toUpper();
        ficha.numero = r.numero;
        ficha.complemento = r.complemento.toUpper();
        ficha.bairro = r.bairro.toUpper();
        ficha.cep = r.cep;
        ficha.cidade = r.cidade.toUpper();
        ficha.uf = r.uf.toUpper();
        // The registration is punctuated for the state the back office returned.
        ficha.ie = formataInscricao(r.ie, r.uf);
        ficha.fone = r.fone;
    }
    // The document is filled in every valid case; the other fields of `ficha` keep their previous
    // values when nothing was found.
    ficha.cnpj = documentoFormatado(d);
    return achou ? Procura::Retaguarda : Procura::NaoEncontrado;
}

bool CadastroCliente::salva(FichaCliente& f) {
    if (const auto outro = clienteComDocumento(banco_, f.cnpj, f.codigo)) {
        prompt_.beep();
        if (!prompt_.alerta(QStringLiteral("Cliente já cadastrado. Atualizar dados ?!"), data::Pergunta,
                            QStringLiteral("* * *")))
            return false;
        // Accepting turns this save into an update of the customer already registered.
        f.codigo = *outro;
    }
    const QDateTime agora = relogio_.agora();
    // The registration date is set only when it is missing, so an existing date is kept.
    if (!f.datacadastro.isValid()) f.datacadastro = agora.date();

    // Decided after a possible duplicate swap, so a new entry that matched an existing customer
    // becomes an update.
    const bool novo = f.codigo <= 0;
    // The branch comes from the first `sistema` row by code; with no row, `toInt` of the invalid
    // value gives branch 0.
    const int filial = banco_.scalar("SELECT filial FROM sistema ORDER BY codigo LIMIT 1").toInt();
    if (novo) {
        f.codigo = data::proximonumero(banco_, data::Contador::CLI);
        f.id = idCliente(filial, f.codigo);
    } else {
        // An existing customer keeps its card; one without gets it now.
        const QString id = banco_.scalar("SELECT id FROM cliente WHERE codigo = ?", {f.codigo}).toString().trimmed();
        f.id = id.isEmpty() ? idCliente(filial, f.codigo) : id;
    }

    const data::Values valores = {
        {"id", f.id},
        {"nome", f.nome.toUpper()},
        {"fantasia", f.fantasia.toUpper()},
        {"endereco", f.endereco.toUpper()},
        {"numero", f.numero},
        {"complemento", f.complemento.toUpper()},
        {"bairro", f.bairro.toUpper()},
        {"referencia", f.referencia.toUpper()},
        {"cep", f.cep},
        {"cidade", f.cidade.toUpper()},
        {"uf", f.uf.toUpper()},
        {"cnpj", f.cnpj},
        {"ie", f.ie.toUpper()},
        {"fone", f.fone.toUpper()},
        {"email", f.email.toLower()},
        {"email_nfe", f.email_nfe.toLower()},
        {"email_financeiro", f.email_financeiro.toLower()},
        {"contato", f.contato.toUpper()},
        {"pagina", f.pagina.toLower()},
        {"datacadastro", f.datacadastro},
        {"dtnascim", textoOuNulo(f.dtnascim)},
        {"pai", f.pai.toUpper()},
        {"mae", f.mae.toUpper()},
        {"conjuge", f.conjuge.toUpper()},
        {"naturalidade", f.naturalidade.toUpper()},
        {"limite", f.limite},
        {"servico_codigo", codigoOuNulo(f.servico_codigo)},
        {"servico_cobrar_taxa", f.servico_cobrar_taxa},
        {"limitar", f.limitar},
        {"cliente", f.cliente},
        {"fornecedor", f.fornecedor},
        {"alerta", f.alerta},
        {"codigo_representante", codigoOuNulo(f.codigo_representante)},
        {"data_alteracao", agora.date()},
        {"bloqueio", f.bloqueio},
        {"hora_alteracao", agora.time()},
    };
    {
        // The block ends the transaction before the note and back-office steps run. If the insert
        // or update throws, the commit is not reached and those steps are skipped.
        data::Transaction t(banco_);
        if (novo) {
            data::Values comCodigo = valores;
            comCodigo.insert(comCodigo.begin(), {"codigo", f.codigo});
            banco_.insert("cliente", comCodigo);
        } else {
            banco_.update("cliente", valores, "codigo = ?", {f.codigo});
        }
        t.commit();
    }
    // The note and the back office's copy only once the register holds the customer.
    if (ligacao_.gravanota) ligacao_.gravanota(arquivoNota(f.codigo), f.nota);
    // The back office gets the customer as the register now holds it.
    if (ligacao_.cadastraparticipante && !data::somentenumeros(f.cnpj).isEmpty())
        if (const auto r = banco_.selectOne("SELECT * FROM cliente WHERE codigo = ?", {f.codigo}))
            ligacao_.cadastraparticipante(sale::cadastroCliente(*r));
    return true;
}

}  // namespace balcora::customers
