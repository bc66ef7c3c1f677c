#include "nfce/emissaovenda.h"

#include <cmath>

#include "data/transaction.h"
#include "link/retaguarda.h"
#include "nfce/geranfce.h"

namespace balcora::nfce {

namespace {
qint64 centavos(double v) { return std::llround(v * 100.0); }
}  // namespace

ResultadoEmissao resultadoTransmissao(const TRetorno_NFe_Sefaz& r, qint64 nNF) {
    const QString nota = QStringLiteral("NFC-e nº %1").arg(nNF);
    const QString motivo = QStringLiteral("%1 %2").arg(r.cStat).arg(r.xMotivo).trimmed();
    switch (r.retorno) {
        case 0:
            return {ResultadoEmissao::Autorizada,
                    nota + QStringLiteral(" autorizada - protocolo ") + r.nProt};
        case 1:
            return {ResultadoEmissao::Contingencia,
                    nota + QStringLiteral(" emitida em contingência (transmitir depois)")};
        case 2:
        case 3:
            return {ResultadoEmissao::NaoEmitida, QStringLiteral("NFC-e não gerada - ") + motivo};
        case 4:
            return {ResultadoEmissao::NaoEmitida,
                    QStringLiteral("NFC-e recusada pela SEFAZ - ") + motivo};
        case 5:
            return {ResultadoEmissao::NaoEmitida, QStringLiteral("NFC-e denegada - ") + motivo};
        default:
            return {ResultadoEmissao::NaoEmitida, QStringLiteral("NFC-e não enviada - ") + motivo};
    }
}

EmissaoVenda::EmissaoVenda(data::Database& banco, data::OperatorPrompt& prompt, Ganchos ganchos,
                           QString formatroco, const platform::Relogio& relogio)
    : banco_(banco), relogio_(relogio), prompt_(prompt), g_(std::move(ganchos)), formatroco_(std::move(formatroco)) {}

void EmissaoVenda::avisa(const QString& texto) {
    prompt_.beep();
    prompt_.alerta(texto, data::Mensagem, QStringLiteral("* * *"));
}

void EmissaoVenda::valoresliquidos(int venda) {
    // cupom2 has no key of its own: the row's physical id tells the lines
    // apart (and gives their table order).
    const bool sqlite = banco_.backend() == data::Backend::SQLite;
    const QString id = sqlite ? QStringLiteral("rowid") : QStringLiteral("ctid");
    const QString comparaId = sqlite ? QStringLiteral("rowid=?") : QStringLiteral("ctid=?::tid");
    data::Transaction tx(banco_);
    banco_.exec(QStringLiteral("UPDATE cupom2 SET vl_pgto_liquido=valor WHERE numero=?"), {venda});
    const data::Rows linhas = banco_.select(
        QStringLiteral("SELECT %1 AS id, forma, valor FROM cupom2 WHERE numero=? ORDER BY %2")
            .arg(sqlite ? id : QStringLiteral("ctid::text"), id),
        {venda});
    qint64 soma = 0;
    for (const data::Row& l : linhas) soma += centavos(l.at(2).toDouble());
    const qint64 total =
        centavos(banco_.scalar(QStringLiteral("SELECT total FROM cupom WHERE numero=?"), {venda})
                     .toDouble());
    const qint64 troco = soma - total;
    if (troco > 0) {
        const data::Row* alvo = nullptr;
        for (const data::Row& l : linhas)
            if (!formatroco_.isEmpty() && l.at(1).toString().toUpper() == formatroco_.toUpper()) {
                alvo = &l;
                break;
            }
        if (!alvo)
            for (const data::Row& l : linhas)
                if (centavos(l.at(2).toDouble()) > troco) {
                    alvo = &l;
                    break;
                }
        if (alvo)
            banco_.exec(QStringLiteral("UPDATE cupom2 SET vl_pgto_liquido=? WHERE numero=? AND ") +
                            comparaId,
                        {double(centavos(alvo->at(2).toDouble()) - troco) / 100.0, venda,
                         alvo->at(0).toString()});
    }
    tx.commit();
}

ResultadoEmissao EmissaoVenda::emite(int venda, bool imprimir) {
    // Called from a key of the finished-sale screen: a failing database is
    // told to the operator and the sale stays as it is, to be tried again.
    try {
        return emiteNaVenda(venda, imprimir);
    } catch (const data::DatabaseError& e) {
        prompt_.beep();
        prompt_.alerta(QStringLiteral("Não foi possível transmitir a NFCe"), data::Mensagem,
                       e.message());
        return {ResultadoEmissao::NaoEmitida, QStringLiteral("NFC-e não emitida - ") + e.message()};
    }
}

ResultadoEmissao EmissaoVenda::emiteNaVenda(int venda, bool imprimir) {
    const QVariant atual =
        banco_.scalar(QStringLiteral("SELECT nfce_numero FROM cupom WHERE numero=?"), {venda});
    const bool temNumero = atual.isValid() && !atual.isNull() && atual.toLongLong() > 0;
    if (!imprimir) {
        valoresliquidos(venda);
        if (temNumero) {
            avisa(QStringLiteral("Já foi emitida NFCe para esta receita !"));
            return {};
        }
        return transmite(venda, 0, false, false);
    }
    if (temNumero) {
        const auto linha = banco_.selectOne(
            QStringLiteral(
                "SELECT numero, NFCe_Transmitida FROM nfce WHERE nfce_numero=? ORDER BY numero"),
            {atual.toLongLong()});
        if (linha && linha->at(1).toBool()) {
            prompt_.beep();
            if (!prompt_.alerta(
                    QStringLiteral("Já foi emitida NFCe para esta receita. Reimprimir DANFCE ?!"),
                    data::Pergunta, QStringLiteral("* * *")))
                return {};
            return reimprime(venda, atual.toLongLong());
        }
        // Stored but not sent (or not stored at all): built again under its number.
        valoresliquidos(venda);
        return transmite(venda, atual.toInt(), true, false);
    }
    valoresliquidos(venda);
    return transmite(venda, 0, true, true);
}

ResultadoEmissao EmissaoVenda::reimprime(int /*venda*/, qint64 nfce_numero) {
    const ResultadoEmissao semArquivo{
        ResultadoEmissao::NaoEmitida,
        QStringLiteral("NFC-e nº %1: o XML autorizado não foi encontrado para reimprimir")
            .arg(nfce_numero)};
    const auto linha = banco_.selectOne(
        QStringLiteral(
            "SELECT numero, arquivo_XML_Enviado FROM nfce WHERE nfce_numero=? ORDER BY numero"),
        {nfce_numero});
    if (!linha || linha->at(1).toString().trimmed().isEmpty()) return semArquivo;
    const std::unique_ptr<SessaoNfce> s = g_.sessao();
    if (!s || !s->transmissao->carreganfce(linha->at(0).toInt())) return semArquivo;
    if (g_.imprime) g_.imprime(s->transmissao->nota(), s->path);
    return {ResultadoEmissao::Reimpressa,
            QStringLiteral("NFC-e nº %1 já autorizada - DANFCe reimpresso").arg(nfce_numero)};
}

ResultadoEmissao EmissaoVenda::transmite(int venda, int numero_nfce, bool imprimir, bool perguntaSegundaVia) {
    // The note is built and checked whole (signature, QR code, schemas)
    // before its number is drawn: a note that would be refused takes no
    // number, so no number is left to void at the authority. A sale that
    // holds a number already keeps it.
    GeradorNfce gerador(banco_, relogio_);
    gerador.identificaConsumidor = g_.identificaConsumidor;
    ResultadoGeracao gerada;
    try {
        gerada = gerador.monta(numero_nfce, QString::number(venda));
    } catch (const data::DatabaseError& e) {
        gerada.erro = e.message();
    }
    TRetorno_NFe_Sefaz r;
    std::unique_ptr<SessaoNfce> s;
    if (gerada.ok()) s = g_.sessao();
    if (s && s->transmissao->validanfce(gerada.nota, r)) {
        gerador.numera(gerada, QString::number(venda));
        const QVariant cliente =
            banco_.scalar(QStringLiteral("SELECT codigo FROM cupom WHERE numero=?"), {venda});
        r = s->transmissao->transmitenfce(
            gerada.nota,
            {venda, cliente.isNull() || !cliente.isValid() ? std::nullopt
                                                           : std::optional<int>(cliente.toInt())});
    } else if (!s) {
        r.retorno = 2;
        r.xMotivo = gerada.ok() ? QStringLiteral("Configuração da NFC-e incompleta") : gerada.erro;
    }

    if (r.retorno == 0 || r.retorno == 1) {
        const fiscal::Nota& nota = s->transmissao->nota();
        if (imprimir && g_.imprime) {
            g_.imprime(nota, s->path);
            if (perguntaSegundaVia && !s->path.nfce_preview && s->path.nfce_segunda_via &&
                prompt_.alerta(QStringLiteral("Deseja imprimir outra via?"), data::Pergunta,
                               QStringLiteral("* * *")))
                g_.imprime(nota, s->path);
        }
        data::Transaction tx(banco_);
        banco_.exec(QStringLiteral("UPDATE cupom SET nfce_numero=? WHERE numero=?"),
                    {nota.ide.nNF, venda});
        if (!imprimir)
            banco_.exec(
                QStringLiteral("UPDATE cupom1 SET tem_nfce=?, nfce_numero=? WHERE numero=?"),
                {true, nota.ide.nNF, venda});
        tx.commit();
        return resultadoTransmissao(r, nota.ide.nNF);
    }
    if (r.retorno == 5 && s && s->gravacao->atual() > 0) {
        data::Transaction tx(banco_);
        banco_.exec(
            QStringLiteral("UPDATE nfce SET NFCe_Denegada=?, NFCe_Transmitida=?, NFCe_Arquivada=? "
                           "WHERE numero=?"),
            {true, true, true, s->gravacao->atual()});
        tx.commit();
    }
    prompt_.beep();
    prompt_.alertalista(QStringLiteral("Não foi possível transmitir a NFCe"),
                        QStringLiteral("%1 %2").arg(r.cStat).arg(r.xMotivo), &r.mensagem, false,
                        data::Mensagem);
    return resultadoTransmissao(r, 0);
}

bool EmissaoVenda::resetanfce(int venda, bool autorizado) {
    if (!autorizado) {
        avisa(QStringLiteral("(246) Não autorizado !"));
        return false;
    }
    prompt_.beep();
    if (!prompt_.alerta(QStringLiteral("A NFCe definida para esta receita será resetada !"),
                        data::Pergunta, QStringLiteral("* * *")))
        return false;
    try {
        data::Transaction tx(banco_);
        banco_.exec(QStringLiteral("UPDATE cupom SET nfce_numero=NULL WHERE numero=?"), {venda});
        tx.commit();
    } catch (const data::DatabaseError& e) {
        prompt_.beep();
        prompt_.alerta(QStringLiteral("Não foi possível limpar a NFCe da receita"), data::Mensagem,
                       e.message());
        return false;
    }
    return true;
}

}  // namespace balcora::nfce
