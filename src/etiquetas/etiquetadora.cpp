/*
 * Drives the label screen and the label jobs. The constructor reads configetq.xml, the model list
 * and the product. imprime and imprimeTodoCadastro first save the chosen printer and model through
 * salvaEModelo, then call imprimeetiqueta, which builds the job from the values of etiqueta.h,
 * writes it to etq.txt and hands the file to enviaimpressora. enviaimpressora reads the printer
 * again from configetq.xml, so the saved file, not config_, decides where a job goes.
 * percorreProdutos walks the search screen's products page by page for the whole-catalogue run and
 * the A4 sheet.
 */
#include "etiquetas/etiquetadora.h"

#include <QDir>
#include <cmath>

#include "busca/gradepaginada.h"
#include "data/valores.h"
#include "etiquetas/linguagens.h"
#include "etiquetas/script.h"
#include "printing/comandos.h"

namespace balcora::etiquetas {

void percorreProdutos(data::Database& banco, const ProdutosDaBusca& busca,
                      const std::function<bool(const data::Row& produto)>& cada) {
    // An empty order falls back to codigo; the window is then positioned by the pair (order value,
    // codigo), and codigo tells apart products that share the same order value.
    const QString ordem = busca.ordem.isEmpty() ? QStringLiteral("codigo") : busca.ordem;
    busca::GradePaginada grade(banco, QStringLiteral("produtos"),
                               {ordem, QStringLiteral("barra"), QStringLiteral("descricao"), QStringLiteral("venda")},
                               {{QStringLiteral("codigo"), {}}});
    grade.define(busca.filtro, ordem);
    grade.primeiro();
    int i = 0;
    for (;;) {
        const data::Rows& rows = grade.rows();
        for (; i < int(rows.size()); ++i)
            if (!cada(rows[i])) return;
        // An empty window or nothing more to fetch ends the walk; the empty check also keeps
        // rows.back() below from running on no rows.
        if (rows.empty() || !grade.canFetchMore({})) return;
        // The next window starts at the last row seen: only the rows after
        // it are new.
        const data::Row& ultima = rows.back();
        grade.posiciona({ultima.value(ordem), ultima.value(QStringLiteral("codigo")).toInt()});
        i = grade.linhaAtual() + 1;
    }
}

QString quantidadeInicial(double qtde) {
    // Example: a stock of 12.7 gives "12"; below 1, NaN, infinity or 1e15 and above give "1". With
    // 'f' and no decimals the integer is written without an exponent.
    if (std::isfinite(qtde) && qtde >= 1 && qtde < 1e15) return QString::number(std::trunc(qtde), 'f', 0);
    return QStringLiteral("1");
}

Etiquetadora::Etiquetadora(AmbienteEtiquetas ambiente, int produto, ProdutosDaBusca busca)
    : amb_(std::move(ambiente)), busca_(std::move(busca)), codigo_(produto) {
    config_ = leconfigetq(amb_.ambiente, amb_.pastaTrabalho);
    for (const ModeloEtiqueta& m : modelosEtiqueta(amb_.banco))
        lista_ << (QStringLiteral("00") + QString::number(m.codigo)).right(2) + u' ' + m.descricao;
    if (!lista_.isEmpty())
        selecionado_ = std::clamp(config_.etq_etiqueta_modelo.value_or(1) - 1, 0, int(lista_.size()) - 1);
    produto_ = amb_.banco.selectOne(QStringLiteral("SELECT * FROM produtos WHERE codigo = ?"), {produto});
    // No product row counts as a stock of 0, which starts the quantity at "1".
    quantidade_ = quantidadeInicial(produto_ ? produto_->value(QStringLiteral("qtde")).toDouble() : 0);
}

QString Etiquetadora::arquivoEtq() const { return QDir(amb_.pastaTrabalho).filePath(QStringLiteral("etq.txt")); }

std::optional<ModeloEtiqueta> Etiquetadora::salvaEModelo(int posicao, const QString& impressora) {
    ConfigEtq c;
    c.etq_impressora_porta = impressora;
    c.etq_impressora_modelo = config_.etq_impressora_modelo;
    c.etq_etiqueta_modelo = posicao + 1;
    QString erro;
    // A failed save only warns; config_ is still replaced, but enviaimpressora reads the file, so
    // the job goes to the printer stored there.
    if (!gravaconfigetq(amb_.ambiente, amb_.pastaTrabalho, c, &erro))
        amb_.prompt.alerta(QStringLiteral("Não foi possível gravar configetq.xml !"), data::Mensagem, erro);
    config_ = c;
    // The models are read again so the position maps onto the current stored order by codigo, the
    // same order the constructor listed.
    const std::vector<ModeloEtiqueta> modelos = modelosEtiqueta(amb_.banco);
    if (posicao < 0 || posicao >= int(modelos.size())) {
        amb_.prompt.alerta(QStringLiteral("Nenhum modelo de etiqueta selecionado !"), data::Mensagem,
                           QStringLiteral("* * *"));
        return std::nullopt;
    }
    return modelos[std::size_t(posicao)];
}

bool Etiquetadora::imprime(int posicao, const QString& impressora, const QString& quantidade) {
    // Text that is not a plain integer, such as "2,5" or "abc", reads as 0 and lands in the
    // warning below.
    const int copias = quantidade.trimmed().toInt();
    if (copias <= 0) {
        // An empty or zero quantity prints nothing: the screen stays.
        amb_.prompt.beep();
        amb_.prompt.alerta(QStringLiteral("Informe a quantidade de etiquetas !"), data::Mensagem,
                           QStringLiteral("* * *"));
        return false;
    }
    const std::optional<ModeloEtiqueta> modelo = salvaEModelo(posicao, impressora);
    if (!modelo) return false;
    // The job's result is not checked: the screen closes once a model was found, and any failure
    // was already shown by imprimeetiqueta or enviaimpressora.
    imprimeetiqueta(*modelo, codigo_, copias);
    return true;
}

bool Etiquetadora::imprimeTodoCadastro(int posicao, const QString& impressora) {
    const std::optional<ModeloEtiqueta> modelo = salvaEModelo(posicao, impressora);
    if (!modelo) return false;
    // With data::Pergunta the return is the operator's answer; a no leaves the screen open and
    // prints nothing.
    if (!amb_.prompt.alerta(QStringLiteral("Imprimir as etiquetas de todo o cadastro ?!"), data::Pergunta,
                            QStringLiteral("* * *")))
        return false;
    // Each product is a job of its own; a printer that is not there stops
    // the run at the first one (the operator was told).
    percorreProdutos(amb_.banco, busca_, [&](const data::Row& p) {
        // Returning imprimeetiqueta's result stops the walk at the first failure, including a
        // model whose printer language writes no job, which fails without a message.
        return imprimeetiqueta(*modelo, p.value(QStringLiteral("codigo")).toInt(), 1);
    });
    return true;
}

std::vector<EtiquetaGrafica> Etiquetadora::etiquetasGraficas() {
    std::vector<EtiquetaGrafica> r;
    percorreProdutos(amb_.banco, busca_, [&](const data::Row& p) {
        // Each field is cleaned before it is cut, so the 20 and 60 character limits count
        // printable characters; the price is venda formatted by data::Valor2d and trimmed.
        r.push_back({printing::semComandos(p.value("barra").toString()).left(20),
                     printing::semComandos(p.value("descricao").toString()).left(60),
                     data::Valor2d(p.value("venda").toDouble()).trimmed()});
        return true;
    });
    return r;
}

bool Etiquetadora::imprimeetiqueta(const ModeloEtiqueta& modelo, int produto, int copias) {
    const QString arquivo = arquivoEtq();
    // Deleting first means a job that fails later never leaves the previous label's file behind;
    // an empty job writes nothing at all.
    amb_.ambiente.remove(arquivo);
    const std::vector<ElementoComValor> elementos =
        comValores(elementosEtiqueta(amb_.banco, modelo.codigo), fontesDados(amb_.banco, produto, amb_.cliente));
    const QByteArray job = modelo.ETQ_Impressao_por_Script ? scriptEtiqueta(modelo, elementos, copias)
                                                           : etiquetaLinguagem(modelo, elementos, copias);
    if (job.isEmpty()) return false;  // a model without a printer language writes nothing
    QString erro;
    if (!amb_.ambiente.gravaArquivo(arquivo, job, &erro)) {
        amb_.prompt.alerta(QStringLiteral("Erro de entrada/saída gravando etq.txt !"), data::Mensagem, erro);
        return false;
    }
    if (!amb_.ambiente.existe(arquivo)) return false;
    return enviaimpressora(arquivo);
}

bool enviaimpressora(platform::Ambiente& ambiente, data::OperatorPrompt& prompt, printing::SaidaImpressora& saida,
                     const QString& pastaTrabalho, const QString& arquivo) {
    // The printer is read from disk on every send, never from the screen's state.
    const ConfigEtq c = leconfigetq(ambiente, pastaTrabalho);
    const std::optional<QByteArray> bytes = ambiente.le(arquivo);
    if (!bytes) {
        prompt.alerta(QStringLiteral("Erro de entrada/saída lendo etq.txt !"), data::Mensagem,
                           QStringLiteral("* * *"));
        return false;
    }
    // An empty port gives the same message as an unknown printer, and the file stays in place.
    if (c.etq_impressora_porta.trimmed().isEmpty()) {
        prompt.alerta(QStringLiteral("Impressora não encontrada"), data::Mensagem, QStringLiteral("* * *"));
        return false;
    }
    // The job was written in the workstation's code page: it goes unchanged.
    const printing::ResultadoEnvio r =
        saida.envia(c.etq_impressora_porta, QStringLiteral("CADASTROS - Documento"), *bytes);
    if (r.estado == printing::ResultadoEnvio::NaoEncontrada) {
        prompt.alerta(QStringLiteral("Impressora não encontrada"), data::Mensagem, QStringLiteral("* * *"));
        return false;
    }
    if (!r.ok()) {
        prompt.alerta(QStringLiteral("Falha ao imprimir etiqueta !"), data::Mensagem, r.motivo);
        return false;
    }
    return true;
}

}  // namespace balcora::etiquetas
