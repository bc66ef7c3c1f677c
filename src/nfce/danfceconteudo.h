#pragma once
// What a DANFCe says, in the order the national DANFE NFC-e layout puts it,
// as a list of rows that each rendering (80 mm and A4 painted forms, ESC/POS
// text) lays out its own way:
//
//   emitter (logo, trade name, company name, CNPJ and IE, address) · title ·
//   items · totals and payments · fiscal message (homologation and
//   contingency marks, "Consulte pela Chave de Acesso em" the consult
//   address, the key in groups of 4) · consumer · number, series, date and
//   protocol · QR code · approximate taxes · the shop's message · the
//   program's line.
//
// Only what the note (and the authority's answer) holds is printed.
//
// Pure functions; any thread.

#include <QList>
#include <QString>

#include "fiscal/nota.h"

namespace balcora::nfce {

struct LinhaDanfce {
    enum Tipo {
        Texto,           // `texto`, wrapped to the width
        Par,             // `texto` at the left, `valor` at the right
        CabecalhoItens,  // the column titles of the items
        Item,            // one item: `item`
        Separador,       // a rule across the width
        QrCode,          // the QR code of `texto`
        Logo,            // the logo file `texto`
    };
    enum Alinhamento { Esquerda, Centro, Direita };
    enum Tamanho { Normal, Pequeno, Grande };

    struct DadosItem {
        QString codigo, descricao, unidade;
        double quantidade = 0, unitario = 0, total = 0;
    };

    Tipo tipo = Texto;
    QString texto;
    QString valor;
    Alinhamento alinhamento = Esquerda;
    bool negrito = false;
    Tamanho tamanho = Normal;
    DadosItem item;
};

using ConteudoDanfce = QList<LinhaDanfce>;

// Marks of the form, exactly as printed.
inline constexpr auto kHomologacao = u"EMITIDA EM AMBIENTE DE HOMOLOGAÇÃO – SEM VALOR FISCAL";
inline constexpr auto kContingencia = u"EMITIDA EM CONTINGÊNCIA";
inline constexpr auto kPendente = u"Pendente de autorização";
inline constexpr auto kConsulteChave = u"Consulte pela Chave de Acesso em";

// The rows of the DANFCe of `nota`. `logo` (a file that exists, or empty)
// and the program's line `sistema` are the only things not from the note.
ConteudoDanfce conteudoDanfce(const fiscal::Nota& nota, const QString& logo,
                              const QString& sistema);

// "3525 0111 2223 …": the key in groups of 4 digits.
QString chaveEmGrupos(const QString& chave);
// "11.222.333/0001-81", "123.456.789-09"; other texts as they are.
QString documentoFormatado(const QString& digitos);
// "1.234,56".
QString dinheiro(double valor);
// The quantity with `casas` decimals, Brazilian style ("1,000").
QString quantidade(double valor, int casas);
// Every form prints an item's quantity as the sale holds it: three decimals,
// so a weighed 2,248 kg is not shown as 2,25 beside a total of 2,248 kg.
inline constexpr int kCasasQuantidade = 3;
// The name of a payment kind of the layout's table (tPag), or xPag for 99.
QString nomePagamento(const fiscal::DetPag& pagamento);

}  // namespace balcora::nfce
