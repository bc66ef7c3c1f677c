#pragma once
// The TEF client's answer: the response file "resp/tef.txt", an INI text in
// Windows-1252 with one section [TEF], read into TRetorno_TEF.
//
// The file is read by hand, the way Windows reads INI files: section and
// key names without regard to case, the first of repeated keys wins, values
// trimmed and freed of one pair of enclosing quotes, ";" comment lines.
// (QSettings would take the comma of "1.234,50" for a list separator.)
//
// The record holds the card number and the holder's name as the client
// wrote them: they are for the receipt only and never go to a log
// (resumoLog()).
//
// Pure functions; any thread.

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>
#include <map>
#include <optional>

namespace balcora::tef {

// The text of a file in Windows-1252 (UTF-8 when it starts with the UTF-8
// byte-order mark), and back. Characters outside the code page become "?".
QString deWindows1252(const QByteArray& bytes);
QByteArray paraWindows1252(const QString& texto);

// One section of an INI text.
class SecaoIni {
public:
    // The section `secao` of `texto`; empty when the text lacks it.
    static SecaoIni le(const QString& texto, const QString& secao);
    bool contem(const QString& chave) const;
    // The value of `chave`; an empty text when the key is missing.
    QString texto(const QString& chave) const;
    bool vazia() const { return valores_.empty(); }

private:
    std::map<QString, QString> valores_;  // key in lower case
};

struct TRetorno_TEF {
    QString operacao;
    QString documento;
    double valor = 0;
    QDateTime quando;
    QDate data;
    QTime hora;
    QString rede;
    QString codigo_de_controle;
    QString nome_do_cliente;  // card holder: never logged
    QString Tipo_de_Parcelamento;
    QString Tipo_de_financiamento;
    QString Qtde_Parcelas;
    QString Tipo_de_Cartao;
    QString NSU;
    QString Codigo_de_autorizacao;
    QString Indice_rede_adquirente;
    QString Numero_do_cartao;  // never logged
    QString Nome_do_Produto;
    QString Valor_devido;
    QString Valor_reajustado;
    QString Data_pre_datado;
    QString NSU_Original;
    QString Mensagem_ao_operador;
    QString Nome_do_Cartao;
    QString Valor_original;
    QString Valor_do_Troco;
    QString Valor_do_Desconto;
    QString Taxa_de_Servico;
    QString Taxa_de_Embarque;
    QString Data_vencimento;
    QString Nome_do_cartao_padronizado;
    QString Data_no_Comprovante;
    QString Hora_No_Comprovante;

    // Approved: the client gave the transaction an NSU.
    bool aprovado() const { return !NSU.trimmed().isEmpty(); }
    // What may be logged of the answer: network, NSU, authorisation and
    // amount; never the card number or the holder.
    QString resumoLog() const;
};

// The answer in `bytes` (the whole response file). The amount is read as
// the operator's number text ("1.234,50"; not a number: 0); `quando`,
// `data` and `hora` take `agora` when missing or not readable. Every text
// field comes from the key of its own name, empty when missing.
TRetorno_TEF leRetorno(const QByteArray& bytes, const QDateTime& agora);

}  // namespace balcora::tef
