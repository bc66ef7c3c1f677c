#pragma once
// The texts of the back-office request protocol, shared by the terminal's
// client, its embedded file service and the shop's file service program.
//
// A request is "<qov><req>…</req></qov>" posted as the single line of a form
// body; a reply is "<qov><resp><status>…</status>…</resp></qov>". Values go
// into the texts as they are, without escaping, and are read back with
// `valorxml` (first opening tag to first closing tag): that is what the
// services on the other side expect. Because nothing is escaped, folder and
// file names that could add tags or leave their folder are refused before
// any text is built (`pastavalida`, `arquivovalido`).
//
// Pure functions; any thread.

#include <QByteArray>
#include <QString>

namespace balcora::link {

// What a request reads as when its reply never arrived.
inline constexpr char kRespostaFalha[] = "<qov><resp><status>FALHA</status></resp></qov>";

// The text between the first "<elemento>" and the first "</elemento>" after
// it; empty when either is missing or the closing tag comes first.
QString valorxml(const QString& texto, const QString& elemento);

// A value as the text of an XML element ("&" "<" ">" and the double quote
// as entities), and back (also "&apos;"); the register's requests carry
// names such as "M&M" and "<LOJA>" this way.
QString escapaxml(const QString& valor);
QString desescapaxml(const QString& texto);

// The four markers of a request, "<qov>", "</qov>", "<req>", "</req>".
bool temmarcadores(const QString& texto);

// A folder name that may go into a request: not empty, no "<", ">", "&", no control
// character and no ".." component (either separator counts).
bool pastavalida(const QString& pasta);
// A file name that may go into a request: not empty, no folder separator,
// no "..", no "<", ">", "&" and no control character.
bool arquivovalido(const QString& arquivo);

// The request texts, byte for byte.
QString textoenvio(const QString& pasta, const QString& arquivo, const QString& texto);
QString textorectxt(const QString& pasta, const QString& arquivo);
QString textoativo();
QString textopath(const QString& pasta);
QString textoupload(const QString& pasta, const QString& arquivo, const QString& origem);
QString textodownload(const QString& pasta, const QString& arquivo);
// PART and CEP: their values escaped (escapaxml).
QString textopart(const QString& chave, const QString& cnpj);
QString textocep(const QString& chave, const QString& cep, const QString& uf);

// A reply: "<qov><resp><status>" + status + "</status>" + elementos + "</resp></qov>".
QString textoresposta(const QString& status, const QString& elementos = {});

// A request text as a form body or URL query: UTF-8, every byte other than
// letters, digits and "-._~" percent-encoded. `decodificaformulario` is its
// inverse and also reads "+" as a blank, as form bodies may carry it.
QByteArray codificaformulario(const QString& texto);
QString decodificaformulario(const QByteArray& corpo);

}  // namespace balcora::link
