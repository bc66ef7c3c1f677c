#include "fiscal/chave.h"

#include <QCryptographicHash>
#include <QtEndian>
#include <array>

namespace balcora::fiscal {

namespace {

bool somenteDigitos(QStringView texto) {
    for (QChar c : texto)
        if (c < u'0' || c > u'9') return false;
    return !texto.isEmpty();
}

QString digitosDe(const QString& texto) {
    QString saida;
    for (QChar c : texto)
        if (c >= u'0' && c <= u'9') saida += c;
    return saida;
}

QString zeros(qint64 valor, int largura) {
    return QString::number(valor).rightJustified(largura, u'0');
}

}  // namespace

int digitoVerificador(QStringView digitos43) {
    if (digitos43.size() != 43 || !somenteDigitos(digitos43)) return -1;
    int soma = 0;
    int peso = 2;
    for (qsizetype i = digitos43.size() - 1; i >= 0; --i) {
        soma += (digitos43[i].unicode() - u'0') * peso;
        peso = peso == 9 ? 2 : peso + 1;
    }
    const int resto = soma % 11;
    return resto < 2 ? 0 : 11 - resto;
}

QString montaChave(const CamposChave& c) {
    const QString cnpj = digitosDe(c.cnpj);
    if (c.cUF < 11 || c.cUF > 99 || !c.emissao.isValid() || cnpj.size() > 14 || cnpj.isEmpty() ||
        c.modelo < 1 || c.modelo > 99 || c.serie < 0 || c.serie > 999 || c.nNF < 1 ||
        c.nNF > 999999999 || c.tpEmis < 1 || c.tpEmis > 9 || c.cNF.size() != 8 ||
        !somenteDigitos(c.cNF))
        return {};
    const QString prefixo = zeros(c.cUF, 2) + zeros(c.emissao.year() % 100, 2) +
                            zeros(c.emissao.month(), 2) + cnpj.rightJustified(14, u'0') +
                            zeros(c.modelo, 2) + zeros(c.serie, 3) + zeros(c.nNF, 9) +
                            QString::number(c.tpEmis) + c.cNF;
    return prefixo + QString::number(digitoVerificador(prefixo));
}

bool chaveValida(QStringView chave) {
    return chave.size() == 44 && somenteDigitos(chave) &&
           digitoVerificador(chave.left(43)) == chave[43].unicode() - u'0';
}

QString idNFe(const QString& chave) { return QStringLiteral("NFe") + chave; }

bool codigoNumericoAceito(QStringView cNF, qint64 nNF) {
    if (cNF.size() != 8 || !somenteDigitos(cNF)) return false;
    if (cNF.toLongLong() == nNF) return false;
    bool repetido = true;
    bool crescente = true;
    for (int i = 1; i < 8; ++i) {
        const int anterior = cNF[i - 1].unicode() - u'0';
        const int atual = cNF[i].unicode() - u'0';
        repetido = repetido && atual == anterior;
        crescente = crescente && atual == (anterior + 1) % 10;
    }
    return !repetido && !crescente;
}

QString codigoNumerico(qint64 numeroVenda, qint64 nNF) {
    if (numeroVenda > 0 && numeroVenda <= 99999999) {
        const QString proprio = zeros(numeroVenda, 8);
        if (codigoNumericoAceito(proprio, nNF)) return proprio;
    }
    for (int n = 0;; ++n) {
        const QByteArray semente = QStringLiteral("cNF|%1|%2|%3").arg(numeroVenda).arg(nNF).arg(n).toLatin1();
        const QByteArray resumo = QCryptographicHash::hash(semente, QCryptographicHash::Sha256);
        const quint64 valor = qFromBigEndian<quint64>(resumo.constData());
        const QString codigo = zeros(static_cast<qint64>(valor % 100000000ULL), 8);
        if (codigoNumericoAceito(codigo, nNF)) return codigo;
    }
}

bool codigoNumericoDerivado(qint64 numeroVenda, qint64 nNF) {
    return codigoNumerico(numeroVenda, nNF) != zeros(numeroVenda, 8);
}

int codigoUF(QStringView uf) {
    struct Estado {
        const char16_t* sigla;
        int codigo;
    };
    static constexpr std::array<Estado, 27> estados{{
        {u"RO", 11}, {u"AC", 12}, {u"AM", 13}, {u"RR", 14}, {u"PA", 15}, {u"AP", 16}, {u"TO", 17},
        {u"MA", 21}, {u"PI", 22}, {u"CE", 23}, {u"RN", 24}, {u"PB", 25}, {u"PE", 26}, {u"AL", 27},
        {u"SE", 28}, {u"BA", 29}, {u"MG", 31}, {u"ES", 32}, {u"RJ", 33}, {u"SP", 35}, {u"PR", 41},
        {u"SC", 42}, {u"RS", 43}, {u"MS", 50}, {u"MT", 51}, {u"GO", 52}, {u"DF", 53},
    }};
    const QString sigla = uf.trimmed().toString().toUpper();
    for (const auto& e : estados)
        if (sigla == QStringView(e.sigla)) return e.codigo;
    return 0;
}

}  // namespace balcora::fiscal
