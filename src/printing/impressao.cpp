/*
 * Builds the receipt printer's jobs and hands them to the printer output. imprimetexto picks the
 * printer name and model from the local settings, documento loads the model and, when asked, the
 * shop header, montaDocumento frames the lines and turns each into printer bytes followed by CR
 * LF, and envia passes the bytes to SaidaImpressora and turns a missing printer or a failed job
 * into an operator alert. The settings row and the shop row are read again on every call, so a
 * change to either takes effect on the next document.
 */
#include "printing/impressao.h"

#include "data/textos.h"
#include "printing/comandos.h"

namespace balcora::printing {

using data::centraliza;

namespace {

// Street, then ", " only when a number or complement follows: "Rua A", "10", "" gives "Rua A, 10";
// the result is cut to 80 characters. The row's raw text is used here, so the caller cleans the
// result.
QString enderecoCompleto(const data::Row& s) {
    const QString nro = s.value("nro").toString();
    const QString complemento = s.value("complemento").toString();
    QString e = s.value("endereco").toString();
    if (!nro.isEmpty() || !complemento.isEmpty()) e += ", ";
    e += nro;
    if (!complemento.isEmpty()) e += " " + complemento;
    return e.left(80);
}

}  // namespace

QStringList cabecalhoLoja(data::Database& banco, const ModeloImpressora& m) {
    const auto s = banco.selectOne("select * from sistema");
    // The shop's data is text on paper, never a command (comandos.h).
    const auto campo = [&](const char* c) { return s ? semComandos(s->value(c).toString()) : QString(); };
    const int w = m.largura;
    QStringList linhas;
    // The trade name line is always printed, even when empty; the company name line only when it
    // has text.
    linhas << m.negritoLiga + centraliza(campo("fantasia"), w) + m.negritoDesliga;
    if (!campo("razao").isEmpty()) linhas << m.negritoLiga + centraliza(campo("razao"), w) + m.negritoDesliga;
    // The address is built from the raw row and cleaned afterwards, as a whole.
    linhas << centraliza(s ? semComandos(enderecoCompleto(*s)) : QString(), w);
    linhas << centraliza(campo("bairro"), w);
    linhas << centraliza(campo("cidade") + " " + campo("uf"), w);
    if (!campo("telefone").isEmpty()) linhas << centraliza("Fone(s)" + campo("telefone"), w);
    // The CNPJ and I.E. line is the only one left uncentred.
    linhas << "CNPJ " + campo("cnpj") + " I.E. " + campo("ie");
    linhas << QString(w, u'=');
    return linhas;
}

QByteArray montaDocumento(const QStringList& linhas, const ModeloImpressora& m,
                          const QStringList& cabecalho) {
    QStringList todas;
    // The model's reset goes first, as a line of its own, so it is followed by CR LF like the
    // rest.
    if (!m.inicializar.isEmpty()) todas << m.inicializar;
    todas << cabecalho << linhas;
    todas << QString(m.largura, u'=');
    // `avanco` lines of a single space feed the paper before the cut; an avanco of 0 or less adds
    // none.
    for (int i = 0; i < m.avanco; ++i) todas << " ";
    if (!m.guilhotina.isEmpty()) todas << m.guilhotina;
    // No drawer code here: a sale prints several documents, and the drawer
    // opens once, when a sale with cash is recorded (or on F3).
    QByteArray bytes;
    // Command lines and text lines alike end in CR LF once converted to bytes.
    for (const QString& l : todas) bytes += paraImpressora(l) + "\r\n";
    return bytes;
}

// The local path row is read on every call; without a row the value is invalid, so the printer
// name is empty and the model number 0.
QVariant Impressao::configuracao(const char* coluna) {
    const auto path = dblocal_.selectOne("select * from path");
    return path ? path->value(coluna) : QVariant();
}

QString Impressao::impressoraPadrao() { return configuracao("WQ_Nome_Impressora_80mm").toString(); }
int Impressao::modeloPadrao() { return configuracao("WQ_Impressora_modelo").toInt(); }

ModeloImpressora Impressao::modelo(const QString& modelo) {
    // The model text is trimmed and read as a number, so " 3 " selects model 3; a non-number reads
    // as 0.
    return ModeloImpressora::carrega(dblocal_,
                                     modelo.trimmed().isEmpty() ? modeloPadrao() : modelo.trimmed().toInt());
}

QByteArray Impressao::documento(const QStringList& linhas, const QString& nomeModelo, bool cabecalho) {
    const ModeloImpressora m = modelo(nomeModelo);
    return montaDocumento(linhas, m, cabecalho ? cabecalhoLoja(banco_, m) : QStringList());
}

bool Impressao::imprimetexto(const QStringList& linhas, const QString& impressora,
                             const QString& nomeModelo, bool cabecalho) {
    const QString nome = impressora.isEmpty() ? impressoraPadrao() : impressora;
    return envia(nome, kTrabalhoDocumento, documento(linhas, nomeModelo, cabecalho));
}

bool Impressao::imprime(const Documentos& documentos) {
    for (const Documento& d : documentos)
        if (!imprimetexto(d.linhas, {}, {}, d.cabecalho)) return false;
    return true;
}

bool Impressao::enviacomando(const QString& texto) {
    // A bare command always goes to the terminal's default printer, whatever printer a document
    // used.
    return envia(impressoraPadrao(), kTrabalhoComando, paraImpressora(texto));
}

bool Impressao::envia(const QString& impressora, const QString& trabalho, const QByteArray& bytes) {
    const ResultadoEnvio r = saida_.envia(impressora, trabalho, bytes);
    // Only Impresso counts as success; the alerts show "* * *" when there is no printer name or
    // reason, so the operator never sees a blank detail.
    switch (r.estado) {
    case ResultadoEnvio::Impresso:
        return true;
    case ResultadoEnvio::NaoEncontrada:
        prompt_.alerta("Impressora não encontrada", data::Mensagem,
                       impressora.isEmpty() ? QStringLiteral("* * *") : impressora);
        return false;
    case ResultadoEnvio::Falhou:
        prompt_.alerta("Falha na impressão", data::Mensagem,
                       r.motivo.isEmpty() ? QStringLiteral("* * *") : r.motivo);
        return false;
    }
    return false;
}

}  // namespace balcora::printing
