/*
 * Turns a filled note into the signed, QR-coded and schema-checked document, stopping at the first
 * failing step with a message for the operator. preparaNota and verificaNota share one pipeline:
 * key, tree, signature, infNFeSupl, validation. The provisional run passes its flag to assinaNFe
 * and is always validated. It returns before serialising and before writing QR fields into the
 * note.
 */
#include "fiscal/emissao.h"

#include "fiscal/assinatura.h"
#include "fiscal/esquemas.h"
#include "fiscal/infnfesupl.h"
#include "fiscal/xmlnota.h"

namespace balcora::fiscal {

QString verificaPreRequisitos(const Nota& nota, const ParametrosEmissao& p) {
    // Checks run in this order and only the first failure is reported; version 3 takes no CSC, so
    // the CSC is checked only for other versions.
    if (nota.ide.cMunFG <= 0 || nota.emit.enderEmit.cMun <= 0)
        return QStringLiteral(
            "Código do município do emitente não encontrado: confira a cidade e a UF da empresa "
            "na tabela de cidades.");
    if (p.versaoQrCode != 3 && p.csc.vazio())
        return QStringLiteral("CSC ou identificador do CSC não configurado.");
    if (!p.certificado) return QStringLiteral("Nenhum certificado digital carregado.");
    if (p.urlQrCode.trimmed().isEmpty() || p.urlChave.trimmed().isEmpty())
        return QStringLiteral("Endereços do QR Code e da consulta da NFC-e não configurados.");
    return {};
}

namespace {

NotaPreparada prepara(Nota& nota, const ParametrosEmissao& p, bool provisoria) {
    NotaPreparada r;
    r.erro = verificaPreRequisitos(nota, p);
    if (!r.erro.isEmpty()) return r;
    if (!atualizaChave(nota)) {
        r.erro = QStringLiteral("Não foi possível montar a chave de acesso da NFC-e.");
        return r;
    }
    // One document tree from writing to sending: signed, completed and
    // validated where it is, serialised once at the end.
    ResultadoXml x;
    const xml::Doc doc = escreveDocumento(nota, x);
    if (!doc) {
        r.erro = x.erro;
        return r;
    }
    r.chave = x.chave;
    // Signing comes before infNFeSupl: the QR code reads the signature's DigestValue from the
    // tree.
    const ResultadoAssinatura a = assinaNFe(doc.get(), *p.certificado, provisoria);
    if (!a.ok()) {
        r.erro = QStringLiteral("Falha ao assinar a NFC-e: %1").arg(a.erro);
        return r;
    }
    r.digestValue = a.digestValue;
    OpcoesQrCode qr;
    qr.versao = p.versaoQrCode;
    qr.csc = p.csc;
    qr.certificado = p.certificado.get();
    const ResultadoSupl s = adicionaInfNFeSupl(doc.get(), p.urlQrCode, p.urlChave, qr);
    if (!s.ok()) {
        r.erro = s.erro;
        return r;
    }
    // A provisional run is validated even when `validar` is false; its only result is that check.
    if (p.validar || provisoria) {
        const ResultadoValidacao v = validaEsquema(doc.get(), p.pastaEsquemas, DocumentoFiscal::Nota);
        if (!v.valido) {
            r.erro = QStringLiteral("A NFC-e não passou na validação do esquema:\n%1").arg(v.texto());
            return r;
        }
    }
    // Leaves xml and qrCode of the result empty and the note's qrCode and urlChave untouched.
    if (provisoria) return r;
    r.xml = xml::grava(doc.get());
    r.qrCode = s.qrCode;
    nota.qrCode = s.qrCode;
    nota.urlChave = p.urlChave.trimmed();
    return r;
}

}  // namespace

NotaPreparada preparaNota(Nota& nota, const ParametrosEmissao& p) {
    return prepara(nota, p, false);
}

// By value: whatever prepara changes lands on this copy, not on the caller's note.
QString verificaNota(Nota nota, const ParametrosEmissao& p) {
    return prepara(nota, p, true).erro;
}

}  // namespace balcora::fiscal
