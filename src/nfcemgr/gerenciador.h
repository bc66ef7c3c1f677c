#pragma once
// The NFC-e manager's rules ("Gerenciamento de NFCe"), without widgets: the
// notes of a period with their state, items, payments and event history,
// and every action the operator takes on a note: consult, reprint,
// cancellation, voiding of a number or a range, the pending treatment,
// deletion of an unsent note, archiving, the XML exports and the package
// for the accountant.
//
// Besides the `nfce` rows, the list shows the NFC-e numbers a sale drew
// that never became a stored note (the note was refused before it was
// stored, or never sent): `cupom.nfce_numero` with no `nfce` row. Such a
// number must still be voided at the authority, so it is listed as
// "Número sem NFCe" and offered to the voiding screen.
//
// Every question and message goes through the prompt; the work at the
// authority through a session of the terminal's (nfce::SessaoNfce), opened
// for each action from the settings of the moment.
//
// Thread: the owner of `banco` (user-interface thread).

#include <QDate>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

#include "data/database.h"
#include "data/prompt.h"
#include "nfce/emissaovenda.h"
#include "platform/ambiente.h"

namespace balcora::nfcemgr {

// The filter of the list (the screen's top).
struct FiltroNfce {
    enum Situacao { Canceladas, Enviadas, NaoEnviadas, Todas };
    enum Ordem { Natural, Numero, Emissao };
    QDate inicio, fim;
    QString destinatario;  // customer code; empty: any
    QString nome;          // part of the consumer's name (`destinatario_nome`); empty: any
    QString busca;         // an NFC-e number; empty: any
    Situacao situacao = Todas;
    Ordem ordem = Emissao;
};

// A bound condition over `nfce` (columns prefixed by `tabela` + ".").
struct Condicao {
    QString sql;
    QVariantList valores;
};
Condicao condicao(const FiltroNfce& f, const QString& tabela = QStringLiteral("nfce"));

inline constexpr char kSemNota[] = "Número sem NFCe";

// One line of the list: an `nfce` row, or a number a sale drew that has no
// row (numero 0, semNota).
struct NotaGerenciada {
    int numero = 0;         // `nfce.numero`; 0 for a number without a note
    qint64 nfce_numero = 0;
    QDate data;
    QTime hora;
    int cliente = 0;
    QString nome;
    double produtos = 0, desconto = 0, arredondamento = 0, descontos = 0;
    QString protocolo, chave;
    int venda = 0;          // `NFCE_Numero_da_Venda` / the sale holding the number
    bool cancelada = false, transmitida = false, contingencia = false, inutilizada = false,
         arquivada = false, denegada = false, estornar = false;
    bool semNota = false;
    QString arquivoEnviado, arquivoNaoEnviado;
    QString situacao;       // desc_status_transmissao, or kSemNota

    // The grid's code: the row key, or minus the number for a number
    // without a note.
    int codigo() const { return semNota ? -int(nfce_numero) : numero; }
    bool pendenteContingencia() const { return contingencia && !transmitida && !cancelada; }
};

// The grid's row of a note (fields named as the columns of `nfce`, plus
// `codigo` and `desc_status_transmissao`).
data::Row linhaGrade(const NotaGerenciada& n);

// A file name as the database holds it reduced to a plain name of the
// folder it belongs in (no folder part, no "." or ".."); empty when nothing
// usable is left.
QString nomeSeguro(const QString& nome);

// A zip archive (deflate) of the given files, in memory: each pair is the
// name inside the archive and the bytes; `quando` stamps the entries.
QByteArray zipa(const std::vector<std::pair<QString, QByteArray>>& arquivos, const QDateTime& quando);

// What the package for the accountant left behind.
struct PacoteContabilidade {
    QString zip;         // working folder/xml_temp/XML_NFCe_<cnpj>_<ini>_<fim>.zip
    QString formas;      // working folder/formas.txt
    QStringList notas;   // the files in the zip
    QString assunto;     // "Arquivos XML de NFCe - " + CNPJ + " " + company name
};

// An e-mail with files, as the manager asks the e-mail screen for one
// (`tipo_de_email` 3).
struct EmailArquivos {
    QString assunto;
    QString legenda;        // the screen's panel caption
    QStringList anexos;
    QStringList corpo;
};

class GerenciadorNfce {
  public:
    struct Ligacoes {
        nfce::AbreSessao sessao;  // the authority and the store (null when not configured)
        // Prints the DANFCe of a loaded note (with the terminal's settings).
        std::function<bool(const fiscal::Nota& nota, const nfce::PathNfce& path)> imprime;
        // A stored XML copy of the back office's "xml/nfce" folder (RECTXT,
        // or the working folder's copy); empty when not found.
        std::function<QByteArray(const QString& arquivo)> leXml;
    };

    // `pastaTrabalho`: the working folder (xml_temp, formas.txt).
    // REQUIRES: banco, prompt and ambiente outlive this object.
    GerenciadorNfce(data::Database& banco, data::OperatorPrompt& prompt, platform::Ambiente& ambiente,
                    QString pastaTrabalho, Ligacoes ligacoes);

    // --- the list ------------------------------------------------------------
    // The first and last day of the current month, Todas, by issue date.
    FiltroNfce filtroInicial() const;
    // "&Aplicar": the notes and numbers without a note, the products' total
    // and the payments by form of the filter.
    void aplica(const FiltroNfce& f);
    const std::vector<NotaGerenciada>& notas() const { return notas_; }
    double totalProdutos() const { return totalProdutos_; }
    data::Rows formas() const { return formas_; }  // forma, valor
    const FiltroNfce& filtro() const { return filtro_; }
    const NotaGerenciada* nota(int codigo) const;
    data::Rows itens(int numero);    // nfce1 of the note
    data::Rows eventos(int numero);  // nfce4 of the note

    // --- the actions (each reports to the operator; true when it changed
    // something worth reading the list again for) -----------------------------
    bool consulta(int codigo);         // F2
    bool danfce(int codigo);           // F5
    bool cancela(int codigo);          // F6
    // The voiding screen's "&Inutilizar": `fim` 0 for one number.
    bool inutiliza(qint64 inicio, qint64 fim, const QString& justificativa);
    bool processaPendencias();         // the filter's notes
    bool processaPendencia(int codigo);
    bool consultaSemProtocolo();
    bool consultaTudo();
    bool arquiva(int codigo);          // Arquivar/Desarquivar
    bool apaga(int codigo);            // Apagar NFCe
    // F8: the authorised XML of the note into `destino`; the proposal is
    // working folder + "/NFCe-" + 6 digits + ".xml".
    QString nomeExportacao(int codigo) const;
    bool catalogada(int codigo);  // tells "O arquivo XML não está catalogado !" when not
    bool exportaXml(int codigo, const QString& destino);
    // F9: every authorised file of the filter into `pasta`; how many.
    int exportaArquivos(const QString& pasta);
    // "Exportar p/CSV (Excel)": `nome` + ".csv" with the grid's titles and
    // texts; the file name written, empty on failure.
    QString exportaCsv(const QString& nome, const QStringList& titulos,
                       const std::vector<QStringList>& linhas);
    // "Enviar XML p/Contab.": formas.txt and the zip of the filter's
    // authorised notes (nfeProc copies); nullopt when nothing was packed.
    std::optional<PacoteContabilidade> pacoteContabilidade();

  private:
    std::unique_ptr<nfce::SessaoNfce> abre();
    std::optional<data::Row> linha(int numero);
    void avisa(const QString& texto, const QString& detalhe = QStringLiteral("* * *"));
    bool pergunta(const QString& texto);
    QByteArray xml(const QString& arquivo);

    data::Database& banco_;
    data::OperatorPrompt& prompt_;
    platform::Ambiente& ambiente_;
    QString pasta_;
    Ligacoes lig_;
    FiltroNfce filtro_;
    std::vector<NotaGerenciada> notas_;
    double totalProdutos_ = 0;
    data::Rows formas_;
};

}  // namespace balcora::nfcemgr
