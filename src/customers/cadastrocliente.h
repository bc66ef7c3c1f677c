#pragma once
// The customer register ("Cadastro de Cliente / Fornecedor") without its
// window: a customer's record as the screen edits it (FichaCliente), the
// field rules (CPF/CNPJ and state registration on leaving their fields),
// the search by CPF/CNPJ of a new customer, and the save: the duplicate
// check on the document's digits, the new code and its customer-card id,
// one statement in one transaction, then the note file and the back
// office's copy of the register.
//
// Texts are cut to the widths of the shared schema by the database layer
// (`nome` 80, `email` 60 ...), and every value is bound.
//
// Thread: user-interface thread. REQUIRES: the database, the prompt and
// the clock outlive the object.

#include <QDate>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

#include "data/database.h"
#include "data/prompt.h"
#include "link/cadastros.h"
#include "platform/ambiente.h"

namespace balcora::customers {

// What the register screen shows and writes; `codigo` 0 for a customer
// not recorded yet. Codes 0 of service and representative mean none.
struct FichaCliente {
    int codigo = 0;
    QString id, nome, fantasia, endereco, numero, complemento, bairro, referencia, cep, cidade, uf, cnpj, ie,
        fone, email, email_nfe, email_financeiro, contato, pagina;
    QDate datacadastro, dtnascim;  // invalid: not typed (or not a date)
    QString pai, mae, conjuge, naturalidade;
    double limite = 0;
    int servico_codigo = 0;
    bool servico_cobrar_taxa = false;
    bool limitar = false, bloqueio = false, cliente = true, fornecedor = false, alerta = false;
    int codigo_representante = 0;
    QString nota;  // "F2 - Observações e informações complementares": the note file's text
};

// ----- field rules -----

// "CPF/CNPJ" on leaving: empty stays empty; 11 valid digits become the
// punctuated CPF, 14 the punctuated CNPJ; anything else is nullopt (the
// screen beeps "CNPJ / CPF inválido !!" and clears the field).
std::optional<QString> documentoDigitado(const QString& texto);

// "RG/Insc.Estadual" on leaving: for a company (14 document digits) a
// typed registration must be valid for `uf` and comes back punctuated for
// it; nullopt when it is not ("Inscrição estadual inválida para a UF !").
// For persons, or an empty field, the text as it is.
std::optional<QString> inscricaoDigitada(const QString& ie, const QString& documento, const QString& uf);

// The customer-card code: "54" + branch (2 digits) + code (8 digits) + the
// EAN-13 check digit.
QString idCliente(int filial, int codigo);

// Credit a customer may still take: 0 when blocked, the limit when it is
// enforced, 9 999 999,00 otherwise.
double creditoDisponivel(bool bloqueio, bool limitar, double limite);

// The code of another customer (not `exceto`) whose document has the same
// digits as `documento`, however either was punctuated; nullopt when there
// is none or the document has no digits.
std::optional<int> clienteComDocumento(data::Database& banco, const QString& documento, int exceto = 0);

// ----- the back office and the note files -----

struct LigacaoCadastro {
    // The note of a customer ("obscli_<codigo>.txt" in the data folder's
    // "documentos"): read, and written (true when it was written).
    std::function<QString(const QString& arquivo)> lenota;
    std::function<bool(const QString& arquivo, const QString& texto)> gravanota;
    // PART: the register of the back office for these digits; true when filled.
    std::function<bool(const QString& digitos, link::TCadastro_cliente& cadastro)> consultaparticipante;
    // CADPART: the saved customer sent to the back office (answer unused).
    std::function<void(const link::TCadastro_cliente& cadastro)> cadastraparticipante;
};

// What the search of "Procurar CNPJ / CPF" found.
enum class Procura {
    Invalido,     // not the digits of a CPF or CNPJ: the field is cleared
    Registrado,   // a customer of the register: the screen now edits it
    Retaguarda,   // filled from the back office's register
    NaoEncontrado,  // a valid document nobody knows: only the document is filled
};

class CadastroCliente {
  public:
    CadastroCliente(data::Database& banco, data::OperatorPrompt& prompt, const platform::Relogio& relogio,
                    LigacaoCadastro ligacao = {});

    // The recorded customer with its note; nullopt when `codigo` is not registered.
    std::optional<FichaCliente> carrega(int codigo);

    // "Procurar CNPJ / CPF" of a new customer: by the document in the
    // register, else in the back office. `ficha` gets what was found and
    // the punctuated document.
    Procura procuraDocumento(const QString& texto, FichaCliente& ficha);

    // "&Salvar": false when the operator declined to update the customer
    // already registered with the same document (nothing written). On
    // success `ficha.codigo` and `ficha.id` are the recorded ones.
    // Raises DatabaseError when the statement fails (nothing recorded).
    bool salva(FichaCliente& ficha);

  private:
    data::Database& banco_;
    data::OperatorPrompt& prompt_;
    const platform::Relogio& relogio_;
    LigacaoCadastro ligacao_;
};

// ----- contacts ("Contatos", table `cliente1`) -----

struct Contato {
    QString nome, descricao, telefone, email;
    bool operator==(const Contato&) const = default;
};

// The customer's contacts by name.
std::vector<Contato> contatosCliente(data::Database& banco, int codigo);
// "&Salvar" of "Edição de Contato": `antigo` nullopt appends, otherwise
// the contact that read `antigo` is changed; one transaction. False (nothing
// written) without a name and a phone ("Falta dados para salvar o registro !!").
bool gravaContato(data::Database& banco, int codigo, const std::optional<Contato>& antigo, const Contato& novo);
void apagaContato(data::Database& banco, int codigo, const Contato& contato);

// The note file's name of a customer.
QString arquivoNota(int codigo);

}  // namespace balcora::customers
