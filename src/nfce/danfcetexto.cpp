#include "nfce/danfcetexto.h"

#include <QDir>
#include <QFile>

#include "printing/comandos.h"
#include "printing/impressao.h"

namespace balcora::nfce {

namespace {

using L = LinhaDanfce;

// Columns and codes of one kind of row.
struct Estilo {
    int largura = 40;
    QString liga, desliga;
};

class Diagramador {
  public:
    Diagramador(const printing::ModeloImpressora& m, int linguagem)
        : m_(m), codigos_(linguagem != EscPosTextoPuro) {}

    QStringList linhas(const ConteudoDanfce& conteudo) {
        for (const L& l : conteudo) linha(l);
        return saida_;
    }

  private:
    Estilo estilo(const L& l) const {
        Estilo e;
        const bool comprimido =
            codigos_ && !m_.comprimidoLiga.isEmpty() &&
            (l.tamanho == L::Pequeno || l.tipo == L::Item || l.tipo == L::CabecalhoItens);
        e.largura = comprimido ? m_.larguraComprimido : m_.largura;
        if (comprimido) {
            e.liga += m_.comprimidoLiga;
            e.desliga.prepend(m_.comprimidoDesliga);
        }
        if (codigos_ && (l.negrito || l.tamanho == L::Grande)) {
            e.liga += m_.negritoLiga;
            e.desliga.prepend(m_.negritoDesliga);
        }
        return e;
    }

    void poe(const Estilo& e, const QString& t) { saida_ << e.liga + t + e.desliga; }

    void alinhado(const Estilo& e, const QString& texto, L::Alinhamento a) {
        for (const QString& t : quebraLinhas(texto, e.largura)) {
            const int sobra = e.largura - int(t.size());
            const int esquerda = a == L::Centro ? sobra / 2 : a == L::Direita ? sobra : 0;
            poe(e, QString(qMax(0, esquerda), u' ') + t);
        }
    }

    void par(const Estilo& e, const QString& esquerda, const QString& direita) {
        if (esquerda.size() + 1 + direita.size() <= e.largura) {
            poe(e,
                esquerda + QString(e.largura - esquerda.size() - direita.size(), u' ') + direita);
            return;
        }
        for (const QString& t : quebraLinhas(esquerda, e.largura)) poe(e, t);
        poe(e, QString(qMax(0, int(e.largura - direita.size())), u' ') + direita);
    }

    void linha(const L& original) {
        // The note's texts are data: on paper as text, never as a command
        // (a note read back from a file may hold anything).
        L l = original;
        if (l.tipo != L::QrCode) l.texto = printing::semComandos(l.texto);
        l.valor = printing::semComandos(l.valor);
        l.item.codigo = printing::semComandos(l.item.codigo);
        l.item.descricao = printing::semComandos(l.item.descricao);
        l.item.unidade = printing::semComandos(l.item.unidade);
        const Estilo e = estilo(l);
        switch (l.tipo) {
            case L::Texto:
                alinhado(e, l.texto, l.alinhamento);
                break;
            case L::Par:
                par(e, l.texto, l.valor);
                break;
            case L::CabecalhoItens:
                poe(e, QStringLiteral("Código Descrição"));
                par(e, QStringLiteral("Qtde UN x Vl Unit"), QStringLiteral("Vl Total"));
                break;
            case L::Item: {
                const L::DadosItem& i = l.item;
                for (const QString& t : quebraLinhas(i.codigo + u' ' + i.descricao, e.largura))
                    poe(e, t);
                par(e,
                    QStringLiteral("%1 %2 x %3")
                        .arg(quantidade(i.quantidade, kCasasQuantidade), i.unidade, dinheiro(i.unitario)),
                    dinheiro(i.total));
                break;
            }
            case L::Separador:
                saida_ << QString(m_.largura, u'-');
                break;
            case L::QrCode:
                if (codigos_) saida_ << printing::codigo(comandoQrCode(l.texto.toUtf8()));
                break;
            case L::Logo:
                break;  // the printer's own logo, if any, is the printer's business
        }
    }

    const printing::ModeloImpressora& m_;
    const bool codigos_;
    QStringList saida_;
};

QByteArray gsk(char cn, char fn, const QByteArray& dados) {
    const int n = int(dados.size()) + 2;
    QByteArray b("\x1d(k", 3);
    b += char(n & 0xff);
    b += char((n >> 8) & 0xff);
    b += cn;
    b += fn;
    b += dados;
    return b;
}

}  // namespace

QByteArray comandoQrCode(const QByteArray& texto, int modulo) {
    QByteArray b("\x1b\x61\x01", 3);                  // ESC a 1: centre
    b += gsk('1', 'A', QByteArray("2\0", 2));         // model 2
    b += gsk('1', 'C', QByteArray(1, char(modulo)));  // module size
    b += gsk('1', 'E', QByteArray(1, '0'));           // error level L
    b += gsk('1', 'P', QByteArray(1, '0') + texto);   // store the data
    b += gsk('1', 'Q', QByteArray(1, '0'));           // print it
    b += QByteArray("\x1b\x61\x00", 3);               // ESC a 0: left
    return b;
}

QStringList linhasDanfceTexto(const ConteudoDanfce& conteudo,
                              const printing::ModeloImpressora& modelo, int linguagem) {
    return Diagramador(modelo, linguagem).linhas(conteudo);
}

QByteArray danfceEscPos(const fiscal::Nota& nota, const OpcoesDanfce& o) {
    const bool codigos = o.linguagem != EscPosTextoPuro;
    QStringList linhas;
    if (codigos && !o.modeloRecibo.inicializar.isEmpty()) linhas << o.modeloRecibo.inicializar;
    linhas << linhasDanfceTexto(conteudoDanfce(nota, {}, textoSistema(o.versao)), o.modeloRecibo,
                                o.linguagem);
    for (int i = 0; i < o.avanco; ++i) linhas << QStringLiteral(" ");
    if (codigos && !o.modeloRecibo.guilhotina.isEmpty()) linhas << o.modeloRecibo.guilhotina;
    QByteArray job;
    for (const QString& l : linhas) job += printing::paraImpressora(l) + "\r\n";
    return job;
}

ResultadoDanfce imprimeDanfceEscPos(const fiscal::Nota& nota, const OpcoesDanfce& o,
                                    printing::SaidaImpressora& saida) {
    const QString caminho = QDir(o.pastaTrabalho).filePath(QString::fromLatin1(kArquivoEscPos));
    QFile arquivo(caminho);
    if (!arquivo.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        arquivo.write(danfceEscPos(nota, o)) < 0 || !arquivo.flush())
        return {
            QStringLiteral("Não foi possível gravar %1: %2").arg(caminho, arquivo.errorString())};
    arquivo.close();
    // What goes to the printer is what the file holds.
    if (!arquivo.open(QIODevice::ReadOnly))
        return {QStringLiteral("Não foi possível ler %1: %2").arg(caminho, arquivo.errorString())};
    const QByteArray bytes = arquivo.readAll();
    const printing::ResultadoEnvio r =
        saida.envia(o.impressoraRecibo, printing::kTrabalhoDocumento, bytes);
    switch (r.estado) {
        case printing::ResultadoEnvio::Impresso:
            return {};
        case printing::ResultadoEnvio::NaoEncontrada:
            return {QStringLiteral("Impressora não encontrada: ") + o.impressoraRecibo};
        case printing::ResultadoEnvio::Falhou:
            break;
    }
    return {QStringLiteral("Falha na impressão: ") + r.motivo};
}

QStringList quebraLinhas(const QString& texto, int largura) {
    largura = qMax(1, largura);
    QStringList linhas;
    QString atual;
    for (QString palavra : texto.simplified().split(u' ', Qt::SkipEmptyParts)) {
        while (palavra.size() > largura) {
            if (!atual.isEmpty()) {
                linhas << atual;
                atual.clear();
            }
            linhas << palavra.left(largura);
            palavra.remove(0, largura);
        }
        if (palavra.isEmpty()) continue;
        if (atual.isEmpty()) {
            atual = palavra;
        } else if (atual.size() + 1 + palavra.size() <= largura) {
            atual += u' ' + palavra;
        } else {
            linhas << atual;
            atual = palavra;
        }
    }
    if (!atual.isEmpty() || linhas.isEmpty()) linhas << atual;
    return linhas;
}

}  // namespace balcora::nfce
