/*
 * Reads and saves a product's free-text notes, kept as "obsprod_<code>.txt" through injected file
 * functions, and folds them into the product's search column `produto`. abre must come first: it
 * records the product code and whether the read worked. salva refuses to write unless that read
 * succeeded, so a failed read cannot replace the stored notes with empty text. salva commits the
 * database update before sending the file.
 */
#include "produtos/notas.h"


#include "data/sqltext.h"
#include "data/transaction.h"

namespace balcora::produtos {

namespace {
constexpr char kSemLinha[] = "* * *";
}

QString arquivoNotas(int codigo) { return QStringLiteral("obsprod_%1.txt").arg(codigo); }

// Joins the nine catalogue fields and the notes with spaces, then turns slashes, backslashes,
// commas and double quotes into spaces. For example, ref "A/1" and notes "x,y" end up as "A 1" and
// "x y".
QString textobusca(const data::Row& p, const QString& notas) {
    QStringList partes;
    for (const char* c : {"ref", "descricao", "barra", "marca", "linha", "ref1", "ref2", "ref3", "ref4"})
        partes << p.value(QString::fromLatin1(c)).toString();
    partes << notas;
    QString texto = partes.join(u' ');
    for (QChar& ch : texto)
        if (ch == u'/' || ch == u'\\' || ch == u',' || ch == u'"') ch = u' ';
    return texto;
}

NotasProduto::NotasProduto(data::Database& banco, data::OperatorPrompt& prompt, ArquivosNotas arquivos)
    : banco_(banco), prompt_(prompt), arquivos_(std::move(arquivos)) {}

QString NotasProduto::abre(int codigo) {
    codigo_ = codigo;
    lido_ = false;
    // A missing reader is treated the same as a failed read.
    const std::optional<QString> texto =
        arquivos_.le ? arquivos_.le(arquivoNotas(codigo)) : std::optional<QString>();
    if (!texto) {
        prompt_.beep();
        prompt_.alerta(QStringLiteral("Não foi possível ler as observações do produto !"), data::Mensagem,
                       QStringLiteral("Servidor de arquivos sem resposta: as observações não podem ser alteradas agora."));
        return {};
    }
    lido_ = true;
    return *texto;
}

bool NotasProduto::salva(const QString& texto) {
    if (!lido_) {
        prompt_.beep();
        prompt_.alerta(QStringLiteral("As observações não foram lidas do servidor !"), data::Mensagem,
                       QStringLiteral("Nada foi gravado, para não apagar as observações existentes."));
        return false;
    }
    try {
        data::Transaction tx(banco_);
        // The row is read inside the transaction, so the search text is built from the catalogue
        // fields as they stand now.
        const auto p = banco_.selectOne(QStringLiteral("SELECT * FROM produtos WHERE codigo=?"), {codigo_});
        if (!p) {
            prompt_.beep();
            prompt_.alerta(QStringLiteral("Produto não encontrado !"), data::Mensagem, kSemLinha);
            return false;
        }
        banco_.update(QStringLiteral("produtos"), {{"produto", textobusca(*p, texto)}}, QStringLiteral("codigo=?"),
                      {codigo_});
        tx.commit();
    } catch (const data::DatabaseError& e) {
        prompt_.beep();
        prompt_.alerta(QStringLiteral("As observações não foram gravadas !"), data::Mensagem, e.message());
        return false;
    }
    // The file is written after the commit; if writing fails, the search text already holds the
    // new notes while the file keeps the old ones.
    if (!arquivos_.grava || !arquivos_.grava(texto, arquivoNotas(codigo_))) {
        prompt_.beep();
        prompt_.alerta(QStringLiteral("As observações não foram enviadas ao servidor de arquivos !"),
                       data::Mensagem,
                       QStringLiteral("A busca do produto já foi atualizada; tente salvar de novo."));
        return false;
    }
    return true;
}

}  // namespace balcora::produtos
