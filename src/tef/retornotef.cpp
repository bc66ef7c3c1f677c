#include "tef/retornotef.h"

#include <QStringDecoder>
#include <QStringEncoder>
#include <QStringList>

#include "data/valores.h"

namespace balcora::tef {

namespace {

const QByteArray kBomUtf8("\xEF\xBB\xBF", 3);

QString semAspas(QString v) {
    v = v.trimmed();
    if (v.size() >= 2 && (v.front() == u'"' || v.front() == u'\'') && v.back() == v.front())
        v = v.mid(1, v.size() - 2);
    return v;
}

QDate leData(const QString& t) {
    for (const char* f : {"dd/MM/yyyy", "yyyy-MM-dd", "ddMMyyyy", "dd.MM.yyyy", "dd/MM/yy"}) {
        QDate d = QDate::fromString(t, QString::fromLatin1(f));
        if (d.isValid()) {
            if (d.year() < 1950) d = d.addYears(100);  // two-digit years
            return d;
        }
    }
    return {};
}

QTime leHora(const QString& t) {
    for (const char* f : {"HH:mm:ss", "HH:mm", "HHmmss"}) {
        const QTime h = QTime::fromString(t, QString::fromLatin1(f));
        if (h.isValid()) return h;
    }
    return {};
}

QDateTime leQuando(const QString& t) {
    for (const char* f : {"dd/MM/yyyy HH:mm:ss", "yyyy-MM-ddTHH:mm:ss", "yyyy-MM-dd HH:mm:ss",
                          "ddMMyyyyHHmmss", "dd/MM/yyyy HH:mm", "dd/MM/yyyy"}) {
        const QDateTime q = QDateTime::fromString(t, QString::fromLatin1(f));
        if (q.isValid()) return q;
    }
    return {};
}

}  // namespace

QString deWindows1252(const QByteArray& bytes) {
    if (bytes.startsWith(kBomUtf8)) return QString::fromUtf8(bytes.mid(kBomUtf8.size()));
    QStringDecoder d("windows-1252");
    if (!d.isValid()) return QString::fromLatin1(bytes);
    return d.decode(bytes);
}

QByteArray paraWindows1252(const QString& texto) {
    QStringEncoder e("windows-1252");
    if (!e.isValid()) return texto.toLatin1();
    QByteArray b = e.encode(texto);
    // ICU marks characters it cannot map with the substitute control
    // character; the file carries a question mark instead.
    b.replace('\x1A', '?');
    return b;
}

SecaoIni SecaoIni::le(const QString& texto, const QString& secao) {
    SecaoIni s;
    bool dentro = false;
    bool achou = false;
    for (QString linha : texto.split(u'\n')) {
        linha = linha.trimmed();  // also the CR of CRLF
        if (linha.isEmpty() || linha.startsWith(u';')) continue;
        if (linha.startsWith(u'[')) {
            const int fim = linha.indexOf(u']');
            const QString nome = linha.mid(1, fim < 0 ? -1 : fim - 1).trimmed();
            // Windows reads the first section of a name only.
            dentro = !achou && nome.compare(secao, Qt::CaseInsensitive) == 0;
            achou = achou || dentro;
            continue;
        }
        if (!dentro) continue;
        const int igual = linha.indexOf(u'=');
        if (igual <= 0) continue;
        const QString chave = linha.left(igual).trimmed().toLower();
        s.valores_.try_emplace(chave, semAspas(linha.mid(igual + 1)));
    }
    return s;
}

bool SecaoIni::contem(const QString& chave) const { return valores_.count(chave.toLower()) > 0; }

QString SecaoIni::texto(const QString& chave) const {
    const auto i = valores_.find(chave.toLower());
    return i == valores_.end() ? QString() : i->second;
}

QString TRetorno_TEF::resumoLog() const {
    QStringList partes;
    if (!rede.isEmpty()) partes << "REDE:" + rede;
    partes << "NSU:" + NSU;
    if (!Codigo_de_autorizacao.isEmpty()) partes << "AUT:" + Codigo_de_autorizacao;
    partes << "R$ " + data::Valor2d(valor).trimmed();
    return partes.join(u' ');
}

TRetorno_TEF leRetorno(const QByteArray& bytes, const QDateTime& agora) {
    const SecaoIni s = SecaoIni::le(deWindows1252(bytes), QStringLiteral("TEF"));
    TRetorno_TEF r;
    r.operacao = s.texto("operacao");
    r.documento = s.texto("documento");
    try {
        r.valor = data::LeValor(s.texto("valor"));
    } catch (const data::ValorInvalido&) {
        r.valor = 0;
    }
    r.quando = leQuando(s.texto("quando"));
    if (!r.quando.isValid()) r.quando = agora;
    r.data = leData(s.texto("data"));
    if (!r.data.isValid()) r.data = agora.date();
    r.hora = leHora(s.texto("hora"));
    if (!r.hora.isValid()) r.hora = agora.time();

    struct Campo {
        const char* chave;
        QString TRetorno_TEF::*membro;
    };
    static const Campo kCampos[] = {
        {"rede", &TRetorno_TEF::rede},
        {"codigo_de_controle", &TRetorno_TEF::codigo_de_controle},
        {"nome_do_cliente", &TRetorno_TEF::nome_do_cliente},
        {"Tipo_de_Parcelamento", &TRetorno_TEF::Tipo_de_Parcelamento},
        {"Tipo_de_financiamento", &TRetorno_TEF::Tipo_de_financiamento},
        {"Qtde_Parcelas", &TRetorno_TEF::Qtde_Parcelas},
        {"Tipo_de_Cartao", &TRetorno_TEF::Tipo_de_Cartao},
        {"NSU", &TRetorno_TEF::NSU},
        {"Codigo_de_autorizacao", &TRetorno_TEF::Codigo_de_autorizacao},
        {"Indice_rede_adquirente", &TRetorno_TEF::Indice_rede_adquirente},
        {"Numero_do_cartao", &TRetorno_TEF::Numero_do_cartao},
        {"Nome_do_Produto", &TRetorno_TEF::Nome_do_Produto},
        {"Valor_devido", &TRetorno_TEF::Valor_devido},
        {"Valor_reajustado", &TRetorno_TEF::Valor_reajustado},
        {"Data_pre_datado", &TRetorno_TEF::Data_pre_datado},
        {"NSU_Original", &TRetorno_TEF::NSU_Original},
        {"Mensagem_ao_operador", &TRetorno_TEF::Mensagem_ao_operador},
        {"Nome_do_Cartao", &TRetorno_TEF::Nome_do_Cartao},
        {"Valor_original", &TRetorno_TEF::Valor_original},
        {"Valor_do_Troco", &TRetorno_TEF::Valor_do_Troco},
        {"Valor_do_Desconto", &TRetorno_TEF::Valor_do_Desconto},
        {"Taxa_de_Servico", &TRetorno_TEF::Taxa_de_Servico},
        {"Taxa_de_Embarque", &TRetorno_TEF::Taxa_de_Embarque},
        {"Data_vencimento", &TRetorno_TEF::Data_vencimento},
        {"Nome_do_cartao_padronizado", &TRetorno_TEF::Nome_do_cartao_padronizado},
        {"Data_no_Comprovante", &TRetorno_TEF::Data_no_Comprovante},
        {"Hora_No_Comprovante", &TRetorno_TEF::Hora_No_Comprovante},
    };
    for (const Campo& c : kCampos) r.*(c.membro) = s.texto(QString::fromLatin1(c.chave));
    return r;
}

}  // namespace balcora::tef
