/*
 * Drives the finished-sale screen for one recorded sale. A letter key maps through botoesFimVenda
 * to a ComandoFim, and executa dispatches it to a text print through impressao_, a page report,
 * the NF-e program, an NFC-e emission or an e-mail, several of them through std::function hooks
 * the caller sets. ConfigFimVenda::doPath reads the screen's switches from the local path table.
 * ativa runs the automatic receipt and NFC-e once per opening, and podeSair is asked before
 * closing. The nfceLiberada_ and emailNfce_ flags make N run at most once and let U run only after
 * an NFC-e emitted during this opening.
 */
#include "closing/fimvenda.h"

#include "cash/formas.h"
#include "data/sqltext.h"
#include "printing/layouts.h"
#include "printing/registros.h"
#include "printing/vendagravada.h"

namespace balcora::closing {

using printing::Documentos;

namespace {

// kProcessando replaces this heading while an emission runs, and this text is put back when the
// emission ends.
const char* const kTitulo = "RECEITA REALIZADA";
const char* const kProcessando = "Processando NFCe...";

}  // namespace

ConfigFimVenda ConfigFimVenda::doPath(data::Database& dblocal) {
    ConfigFimVenda c;
    // The column order matters: positions 0 to 3 are the four flags read through data::isTrue, and
    // positions 4 to 7 are the idpdv captions, matching the at() indexes below.
    const auto r = dblocal.selectOne(
        "SELECT " + data::isTrue("WQ_Imprimir_Cupom_Automatico") + ", " +
        data::isTrue("WQ_Emitir_NFCe_Automatico") + ", " + data::isTrue("WQ_Fechar_Tela_Documentos") +
        ", " + data::isTrue("WQ_Imprimir_Codigo_de_Barra_Comprovante") +
        ", idpdv1, idpdv2, idpdv3, idpdv4 FROM path");
    // When path has no row the defaults stand: every switch is off and all four captions are
    // empty.
    if (!r) return c;
    c.imprimirAutomatico = r->at(0).toBool();
    c.emitirNfceAutomatico = r->at(1).toBool();
    c.fecharTelaDocumentos = r->at(2).toBool();
    c.codigoDeBarras = r->at(3).toBool();
    for (int k = 0; k < 4; ++k) c.idpdv[k] = r->at(4 + k).toString();
    return c;
}

// The list is built once on the first call and then shared. An entry with a null QChar has no key
// and is reached only by its button. An empty hint, as for I, means no button.
const std::vector<BotaoFim>& botoesFimVenda() {
    using C = ComandoFim;
    static const std::vector<BotaoFim> botoes = {
        {C::ComprovantePadrao, 'A', "A - Comprovante gráfico padrão", "btcupomv"},
        {C::ComprovanteSimplificado, 'B', "B - Comprovante gráfico simplificado", "btsimplificado"},
        {C::ComprovanteCanhoto, 'C', "C - Comprovante Gráfico com canhoto", "btcanhoto"},
        {C::CanhotoLetraMaior, QChar(), "Comprovante Gráfico com canhoto Letra Maior",
         "btcanhotomaior"},
        {C::NFe, 'D', "D - NF-e - Nota Fiscal Eletrônica", "btnfe"},
        {C::Comprovante80, 'E', "E - Comprovante 80mm Texto", "btcupom40"},
        {C::ComprovanteComposicao, 'F', "F - Comprovante com composição", "btmontado"},
        {C::DevolucaoGrafico, 'G', "G - Recibo de devolução grafico", "btdevolve"},
        {C::Devolucao80, 'H', "H - Recibo de devolução 80mm", "btdevolve40"},
        {C::NfceSemImprimir, 'I', "", "btnfcesemimprimir"},
        {C::GuiaEntrega80, 'J', "J - Guia de entrega 80mm", "btguia40"},
        {C::ValeCompras80, 'K', "K - Vale compras 80mm", "btvale40"},
        {C::ValeComprasGrafico, 'L', "L - Vale compras gráfico", "btvale"},
        {C::EmailNFe, 'M', "M - Enviar Email da NFe", "btemailnfe"},
        {C::Nfce, 'N', "N - NFC-e - Nota a consumidor", "btnfce"},
        // Three keys do not match the letter in their hint: the hints stay
        // as the operators know them.
        {C::TicketRetirada, 'O', "Q - Ticket retirada", "btretirada"},
        {C::GuiaEntregaGrafico, 'P', "O - Guia de Entrega gráfico", "btguia"},
        {C::EnderecoEntrega, 'Q', "P - Editar endereço de entrega", "btendereco"},
        {C::ComprovanteSemDesconto, 'R', "R - Comprovante 80mm - s/Desconto", "btsemdesconto"},
        {C::Carne, 'S', "S - Carnê de pagamento", "btcarne"},
        {C::ComprovantePagamento, 'T', "T - Comprovante de pagamento", "btpagamentos"},
        {C::EmailNfce, 'U', "U - Enviar Email NFCe", "btemailnfce"},
        {C::EmailVenda, 'X', "X - Enviar email da venda", "btemailvenda"},
        {C::VerReceita, 'Z', "Z - Ver Receita", "btreceita"},
        {C::ResetarNfce, QChar(), "Limpar NFCe da receita (Resetar NFCe)", "btresetnfce"},
    };
    return botoes;
}

// Upper-cases the key and returns the first entry whose key equals it, e.g. 'e' becomes 'E' and
// yields Comprovante80. `comando` is written only on success.
bool comandoDaTecla(QChar tecla, ComandoFim& comando) {
    const QChar t = tecla.toUpper();
    // A null key would otherwise match the two keyless entries, CanhotoLetraMaior and ResetarNfce,
    // so it is rejected first.
    if (t.isNull()) return false;
    for (const BotaoFim& b : botoesFimVenda())
        if (b.tecla == t) {
            comando = b.comando;
            return true;
        }
    return false;
}

FimVenda::FimVenda(data::Database& banco, data::OperatorPrompt& prompt,
                   printing::Impressao& impressao, int numero, bool operando_venda, QString terminal,
                   ConfigFimVenda config, const platform::Relogio& relogio)
    : relogio_(relogio),
      banco_(banco),
      prompt_(prompt),
      impressao_(impressao),
      numero_(numero),
      operando_venda_(operando_venda),
      terminal_(std::move(terminal)),
      config_(std::move(config)) {}

void FimVenda::avisa(const QString& mensagem) {
    prompt_.beep();
    prompt_.alerta(mensagem, data::Mensagem, "* * *");
}

bool FimVenda::ativa() {
    // Only a screen opened by recording this sale runs the automatic documents, and only the first
    // call does.
    if (!operando_venda_ || imprimiu_) return false;
    // Both run even when the first asks the screen to close.
    bool fecha = false;
    if (config_.imprimirAutomatico) fecha |= executa(ComandoFim::Comprovante80);
    // The NFC-e half also needs the emiteNfce hook. executa then clears nfceLiberada_, so pressing
    // N later only warns that the note was already emitted.
    if (config_.emitirNfceAutomatico && emiteNfce) fecha |= executa(ComandoFim::Nfce);
    // This is set even when neither switch was on, so a second call returns false without doing
    // anything.
    imprimiu_ = true;
    return fecha;
}

// A command whose hook is missing breaks out of the switch to the common "not available" warning
// at the end. The other commands return their own close decision.
bool FimVenda::executa(ComandoFim comando) {
    using C = ComandoFim;
    switch (comando) {
        case C::Comprovante80:
        case C::ComprovanteSemDesconto:
        case C::Carne:
        case C::GuiaEntrega80:
            return fechaSe(imprimeVenda(comando));
        // The pickup ticket closes the screen whatever happened, ignoring both
        // fecharTelaDocumentos and the print result.
        case C::TicketRetirada:
            imprimeVenda(comando);
            return true;
        case C::Devolucao80:
            return fechaSe(imprimeDevolucao());
        case C::ValeCompras80:
            return fechaSe(imprimeVales());
        case C::ComprovantePagamento:
            return fechaSe(imprimePagamentos());
        case C::Nfce:
            // The flag is cleared below before emitting, so N runs at most once per opening even
            // when the emission fails.
            if (!nfceLiberada_) {
                avisa("A NFCe deste movimento já foi emitida !");
                return false;
            }
            if (!emiteNfce) break;
            nfceLiberada_ = false;
            return fechaSe(nfce(true));
        case C::NfceSemImprimir:
            // Emitting without printing neither consumes nfceLiberada_ nor honours
            // fecharTelaDocumentos; the screen is asked to close whatever the outcome.
            if (!emiteNfce) break;
            nfce(false);
            return true;
        case C::ResetarNfce:
            if (!resetaNfce) break;
            // U needs a note emitted here again.
            if (resetaNfce(numero_)) emailNfce_ = false;
            // Reset never closes the screen, whether the hook reset the note or the operator
            // declined.
            return false;
        case C::EnderecoEntrega:
            if (!editaEndereco) break;
            editaEndereco(numero_);
            return false;
        case C::VerReceita:
            if (!verReceita) break;
            verReceita(numero_);
            return false;
        case C::EmailNFe:
            // M always warns and never opens the e-mail screen.
            avisa("Não é possível enviar email sem a emissão da NFe !!");
            return false;
        case C::EmailNfce:
            // Only an NFC-e emitted through nfce() on this opening sets emailNfce_, so a note
            // emitted elsewhere does not enable U.
            if (!emailNfce_) {
                avisa("Não é possível enviar email sem a emissão da NFCe !!");
                return false;
            }
            if (!email) break;
            email(EmailFim{1, numero_, {}, {}, {}});
            return false;
        case C::ComprovantePadrao:
        case C::ComprovanteSimplificado:
        case C::ComprovanteCanhoto:
        case C::CanhotoLetraMaior:
        case C::ComprovanteComposicao:
        case C::DevolucaoGrafico:
        case C::ValeComprasGrafico:
        case C::GuiaEntregaGrafico:
            if (!relatorio) break;
            return fechaSe(pagina(comando));
        case C::NFe:
            if (!iniciaNFe || !ambiente) break;
            nfe();
            return false;
        case C::EmailVenda:
            // X needs all three: relatorio renders the PDF, ambiente removes it and email sends
            // it.
            if (!email || !relatorio || !ambiente) {
                avisa("O envio de email não está configurado neste terminal !");
                return false;
            }
            emailVenda();
            return false;
        default:
            break;
    }
    avisa("Este documento ainda não está disponível neste terminal !");
    return false;
}

// Returns false after a warning when the sale is not in cupom, or when G, L or P finds no rows for
// the sale in its table. Otherwise it returns the hook's answer, passing an empty pdf so the
// document prints or previews.
bool FimVenda::pagina(ComandoFim comando) {
    using C = ComandoFim;
    const auto conta = [this](const char* tabela) {
        return banco_.scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE numero=?").arg(tabela), {numero_}).toInt();
    };
    if (!banco_.selectOne("SELECT numero FROM cupom WHERE numero=?", {numero_})) {
        avisa("Não é possível imprimir o movimento !!");
        return false;
    }
    if (comando == C::DevolucaoGrafico && conta("cupom5") == 0) {
        avisa("Esta receita não possui devoluções !!");
        return false;
    }
    if (comando == C::ValeComprasGrafico && conta("cupom6") == 0) {
        avisa("Esta receita não possui vale compras !!");
        return false;
    }
    if (comando == C::GuiaEntregaGrafico && conta("cupom11") == 0) {
        avisa("Esta venda não possui programação de entrega !");
        return false;
    }
    return relatorio(comando, numero_, QString());
}

// The sale handed to the separate NF-e program: a file with its number,
// then the program. Nothing is waited for.
void FimVenda::nfe() {
    // Without pasta the file name is relative.
    const QString ini = pasta.isEmpty() ? QStringLiteral("nfe_cupom.ini") : pasta + QStringLiteral("/nfe_cupom.ini");
    QString erro;
    // The file holds only the sale number and a CRLF, e.g. sale 1234 writes "1234\r\n". A failed
    // write stops here, before the program is started.
    if (!ambiente->gravaArquivo(ini, QByteArray::number(numero_) + "\r\n", &erro)) {
        prompt_.beep();
        prompt_.alerta("Não foi possível gravar o arquivo nfe_cupom.ini", data::Mensagem, erro);
        return;
    }
    if (!iniciaNFe()) avisa("Não foi possível executar o programa NFe.exe !");
}

// The standard receipt as a PDF, e-mailed from the e-mail screen; the
// file only carries the document to the message and is deleted after.
void FimVenda::emailVenda() {
    // The cupom row supplies the body's date, time and customer. Without it, the e-mail is
    // abandoned before any file is made.
    const auto c = banco_.selectOne("SELECT data, hora, codigo, nome_cliente FROM cupom WHERE numero=?", {numero_});
    if (!c) {
        avisa("Não é possível imprimir o movimento !!");
        return;
    }
    // E.g. sale 57 with pasta "dados" gives "dados/PD-57.pdf"; without pasta the name is just
    // "PD-57.pdf".
    const QString arquivo = (pasta.isEmpty() ? QString() : pasta + '/') + QStringLiteral("PD-%1.pdf").arg(numero_);
    if (!relatorio(ComandoFim::ComprovantePadrao, numero_, arquivo)) {
        ambiente->remove(arquivo);
        return;
    }
    EmailFim m;
    m.tipo_de_email = 3;
    m.venda = numero_;
    m.arquivo_anexo = QStringList{arquivo};
    m.corpo << QStringLiteral("Venda Nr.:%1").arg(numero_)
            << QStringLiteral("Data.:") + c->value("data").toDate().toString("dd/MM/yyyy") + QStringLiteral("  Hora.:") +
                   c->value("hora").toTime().toString("HH:mm:ss");
    // Customer code 1 gets no name line; any other code adds the customer name from cupom.
    if (c->value("codigo").toInt() != 1) m.corpo << QStringLiteral("Nome.:") + c->value("nome_cliente").toString();
    m.assunto = QStringLiteral("Venda ") + banco_.scalar("SELECT fantasia FROM sistema").toString();
    // The attachment is removed on both paths: after email() returns, or before the exception is
    // rethrown.
    try {
        email(m);
    } catch (...) {
        ambiente->remove(arquivo);
        throw;
    }
    ambiente->remove(arquivo);
}

bool FimVenda::imprimeVenda(ComandoFim comando) {
    const auto v = printing::carregaVenda(banco_, numero_);
    if (!v) {
        avisa("Não é possível imprimir o movimento !!");
        return false;
    }
    const printing::ModeloImpressora m = impressao_.modelo();
    printing::OpcoesComprovante o;
    o.codigoDeBarras = config_.codigoDeBarras;
    for (int k = 0; k < 4; ++k) o.idpdv[k] = config_.idpdv[k];
    // The term hook is called only when some payment form of the sale prints the term.
    if (termo && v->algumaFormaImprimeTermo()) o.termo = termo();
    Documentos docs;
    switch (comando) {
        case ComandoFim::Comprovante80: docs = printing::cupom40(*v, m, o); break;
        case ComandoFim::ComprovanteSemDesconto: docs = printing::cupom40_sem_desconto(*v, m, o); break;
        case ComandoFim::Carne: docs = printing::carne40(*v, m, o); break;
        // The pickup ticket and the delivery guide take no OpcoesComprovante, so the barcode,
        // captions and term do not apply to them.
        case ComandoFim::TicketRetirada: docs = printing::imprime_vale_retirada_40(*v, m); break;
        case ComandoFim::GuiaEntrega80:
            if (v->aentregar.empty()) {
                avisa("Esta venda não possui programação de entrega !");
                return false;
            }
            docs = printing::guiaentrega40(*v, m);
            break;
        // Commands that are not text receipts of the sale print nothing and return false.
        default: return false;
    }
    return impressao_.imprime(docs);
}

bool FimVenda::imprimeDevolucao() {
    auto d = printing::carregaDevolucaoDaVenda(banco_, numero_);
    if (!d) {
        avisa("Esta receita não possui devoluções !!");
        return false;
    }
    return impressao_.imprime(printing::devolucao40(*d, impressao_.modelo()));
}

bool FimVenda::imprimeVales() {
    const data::Rows vales =
        banco_.select("SELECT documento, valor FROM cupom6 WHERE numero=? ORDER BY documento", {numero_});
    // The sale is loaded only when it has vouchers in cupom6, so "no vouchers" and "sale not
    // loadable" both end in the same warning.
    const auto v = vales.empty() ? std::nullopt : printing::carregaVenda(banco_, numero_);
    if (!v) {
        avisa("Esta receita não possui vale compras !!");
        return false;
    }
    const printing::ModeloImpressora m = impressao_.modelo();
    // Each voucher is its own print job, in document order. The first failed job stops the loop
    // and returns false, and the earlier vouchers have already printed.
    for (const data::Row& r : vales) {
        printing::ValeCompras vale;
        vale.terminal = terminal_;
        vale.codigo = v->codigo;
        vale.nome = v->nome_cliente;
        // The parts are joined by spaces and then trimmed, so an empty complement leaves no
        // trailing space, e.g. "Rua A", "10", "" gives "Rua A 10".
        vale.endereco = (v->endereco + " " + v->numerocli + " " + v->complemento).trimmed();
        vale.cidade = v->cidade;
        vale.uf = v->uf;
        vale.cnpj = v->cnpj;
        vale.ie = v->ie;
        // The voucher carries today's date from relogio_, not the sale's date.
        vale.data = relogio_.hoje();
        vale.numero = r.value("documento").toString();
        vale.valor = r.value("valor").toDouble();
        if (!impressao_.imprime(printing::valecompras40(vale, m))) return false;
    }
    return true;
}

bool FimVenda::imprimePagamentos() {
    bool imprimiu = false;
    const printing::ModeloImpressora m = impressao_.modelo();
    // Only the payment rows that name a title in cr_nro are read, in title order.
    for (const data::Row& r : banco_.select(
             "SELECT cr_nro FROM cupom16 WHERE numero=? AND cr_nro IS NOT NULL ORDER BY cr_nro",
             {numero_})) {
        const auto t = printing::carregaTitulo(banco_, r.value("cr_nro").toInt(), terminal_);
        // A title that cannot be loaded is skipped without a warning.
        if (!t) continue;
        // A failed print returns at once, reporting whether an earlier title printed, so the "no
        // payments" warning below is not shown in that case.
        if (!impressao_.imprime(printing::comprovantepagamento40(*t, m))) return imprimiu;
        imprimiu = true;
    }
    if (!imprimiu) avisa("Este movimento não possui pagamentos !!");
    return imprimiu;
}

bool FimVenda::nfce(bool imprimir) {
    // The heading shows the processing text for the duration of the hook call and goes back to
    // kTitulo afterwards.
    if (mostraTitulo) mostraTitulo(kProcessando, true);
    const ResultadoNfce r = emiteNfce(numero_, imprimir);
    // An empty text means nothing was tried, so the previous outcome and failure flag are kept.
    if (!r.texto.isEmpty()) {
        situacaoNfce_ = r.texto;
        nfceFalhou_ = !r.emitida;
    }
    // Only a successful emission enables U; a failure leaves an earlier permission in place.
    if (r.emitida) emailNfce_ = true;
    if (mostraTitulo) mostraTitulo(kTitulo, false);
    return r.emitida;
}

bool FimVenda::podeSair() {
    // A terminal without NFC-e emission may always close.
    if (!emiteNfce) return true;
    const QVariant nota = banco_.scalar("SELECT nfce_numero FROM cupom WHERE numero=?", {numero_});
    // A positive nfce_numero means the note exists. A null or zero value falls through to the card
    // check.
    if (!nota.isNull() && nota.toLongLong() > 0) return true;
    bool cartao = false;
    for (const data::Row& p : banco_.select("SELECT evento FROM cupom2 WHERE numero=?", {numero_}))
        if (const cash::PerfilEvento* k = cash::perfil(p.value("evento")); k && k->cartao) cartao = true;
    if (!cartao) return true;
    prompt_.beep();
    // Returns the operator's answer: true lets the screen close without the note.
    return prompt_.alerta("Venda com cartão sem NFC-e emitida !", data::Pergunta,
                          "Sair sem emitir a NFCe ?");
}

}  // namespace balcora::closing
