/*
 * Returns copies of the records that layouts print, with every listed text field put through
 * semComandos, so that values from the database, settings or files reach a device as plain text. A
 * variadic helper cleans one QString in place and recurses on the rest, which lets each limpo name
 * a record's fields in a single call. Each limpo takes its record by value, cleans its own fields
 * and those of its items, payments and optional parts, and returns the copy; numbers and dates
 * pass unchanged.
 */
#include "printing/dadoslimpos.h"

#include "printing/comandos.h"

namespace balcora::printing {

namespace {

// The end of the recursion: a single text is replaced by its cleaned form in place.
void limpa(QString& t) { t = semComandos(t); }

// Each call cleans its first argument and passes the rest on, until one text is left and the
// single-argument overload above ends it.
template <typename... Textos>
void limpa(QString& t, Textos&... resto) {
    limpa(t);
    limpa(resto...);
}

}  // namespace

VendaGravada limpo(VendaGravada v) {
    limpa(v.terminal, v.nome_cliente, v.nomevendedor, v.endereco, v.numerocli, v.complemento,
          v.bairro, v.cidade, v.uf, v.telefone, v.cnpj, v.ie, v.emailnfe);
    for (auto& i : v.itens) limpa(i.ref, i.barra, i.descricao, i.un, i.marca);
    for (auto& p : v.pagamentos) limpa(p.dup, p.forma);
    // The identification block exists only when the optional is set; it always holds four pairs of
    // id and caption, and both are cleaned.
    if (v.identificacao)
        for (int k = 0; k < 4; ++k) limpa(v.identificacao->id[k], v.identificacao->descricao[k]);
    // The delivery address is optional too; without it there is nothing to clean.
    if (v.entrega)
        limpa(v.entrega->enderecoentrega, v.entrega->bairroentrega, v.entrega->cidadeentrega,
              v.entrega->obsentrega);
    for (auto& i : v.aentregar) limpa(i.ref, i.descricao);
    return v;
}

OpcoesComprovante limpo(OpcoesComprovante o) {
    for (QString& c : o.idpdv) limpa(c);
    for (QString& l : o.termo) limpa(l);
    return o;
}

ValeCompras limpo(ValeCompras v) {
    limpa(v.terminal, v.nome, v.endereco, v.cidade, v.uf, v.cnpj, v.ie, v.numero);
    return v;
}

TituloPago limpo(TituloPago t) {
    limpa(t.terminal, t.documento, t.nome, t.descricao, t.cnpj, t.ie);
    return t;
}

DevolucaoGravada limpo(DevolucaoGravada d) {
    limpa(d.terminal, d.nomevendedor, d.nome_cliente);
    for (auto& i : d.itens) limpa(i.ref, i.descricao, i.marca);
    return d;
}

}  // namespace balcora::printing
