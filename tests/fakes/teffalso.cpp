// A stand-in for the TEF client, run by the tests as the client program.
//
// Started with the exchange folder as its working folder, it reads the
// request "req/tef.txt", checks it (CRLF line ends, [TEF], the lines in
// their order, the amount right-aligned in 14), and answers in
// "resp/tef.txt" (Windows-1252, CRLF) as the scenario file "cenario.ini"
// of the same folder says:
//
//   resposta=aprova | aprova_sem_autorizacao | recusa | nenhuma | meio
//   atraso_ms=<ms>   wait before answering (a late answer)
//   espera_arquivo=<name>  answer only once the test has created that file
//   pausa_ms=<ms>    "meio": the pause between the two halves of the file
//   corte=linha      "meio": cut at the start of the NSU line instead (the
//                    first half then reads as a whole answer without NSU)
//   fica=1           stay running after answering, until asked to stop
//   ignora_parada=1  ignore the request to stop (SIGTERM)
//   nsu=, autorizacao=, mensagem=, bandeira=   override the answer's values
//
// Everything it sees and does goes to "transcricao.txt" in the same folder,
// one line each: "inicio", "pasta <cwd>", "resposta_antiga sim|nao",
// "requisicao ok" or "requisicao invalida: <why>", "valor <amount>",
// "resposta <scenario>", "parado", "fim".
#include <atomic>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

std::atomic<bool> pedidoParada{false};

void aoParar(int) { pedidoParada = true; }

void transcreve(const std::string& linha) {
    std::ofstream t("transcricao.txt", std::ios::app | std::ios::binary);
    t << linha << "\n";
}

std::string le(const std::string& arquivo) {
    std::ifstream f(arquivo, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

std::map<std::string, std::string> cenario() {
    std::map<std::string, std::string> c;
    std::istringstream in(le("cenario.ini"));
    std::string linha;
    while (std::getline(in, linha)) {
        if (!linha.empty() && linha.back() == '\r') linha.pop_back();
        const auto igual = linha.find('=');
        if (igual != std::string::npos) c[linha.substr(0, igual)] = linha.substr(igual + 1);
    }
    return c;
}

// Sleeps `ms`, in small steps; false when asked to stop meanwhile.
bool dorme(int ms, bool ouveParada) {
    const auto fim = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < fim) {
        if (ouveParada && pedidoParada) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

// Checks the request; the amount text, or an error text after "!".
std::string confere(const std::string& req, std::string& valor) {
    if (req.empty()) return "!sem requisicao";
    if (req.size() < 2 || req.substr(req.size() - 2) != "\r\n") return "!ultima linha sem CRLF";
    std::vector<std::string> linhas;
    for (std::size_t i = 0; i < req.size();) {
        const auto fim = req.find("\r\n", i);
        const std::string l = req.substr(i, fim - i);
        if (l.find('\n') != std::string::npos || l.find('\r') != std::string::npos)
            return "!quebra de linha sem CRLF";
        linhas.push_back(l);
        i = fim + 2;
    }
    std::vector<std::string> chaves;
    for (const auto& l : linhas) chaves.push_back(l.substr(0, l.find('=')));
    std::size_t k = 0;
    auto espera = [&](const std::string& chave, bool opcional) {
        if (k < chaves.size() && chaves[k] == chave) {
            ++k;
            return true;
        }
        return opcional;
    };
    if (!espera("[TEF]", false) || linhas[0] != "[TEF]") return "!falta [TEF]";
    if (!espera("operacao", false) || linhas[1] != "operacao=VENDA") return "!falta operacao=VENDA";
    espera("documento", true);
    if (!espera("valor", false)) return "!falta valor";
    const std::string& lv = linhas[k - 1];
    if (!std::regex_match(lv, std::regex("valor= *[0-9]{1,3}(\\.[0-9]{3})*,[0-9]{2}")) || lv.size() != 20)
        return "!valor fora do formato: " + lv;
    valor = lv.substr(6);
    valor.erase(0, valor.find_first_not_of(' '));
    espera("rede", true);
    if (!espera("tipo_financiamento", false)) return "!falta tipo_financiamento";
    if (!espera("tipo_operacao", false)) return "!falta tipo_operacao";
    if (!espera("cnpj_do_usuario", false)) return "!falta cnpj_do_usuario";
    if (k != linhas.size()) return "!linha a mais: " + linhas[k];
    return valor;
}

std::string resposta(const std::string& tipo, const std::string& valor,
                     std::map<std::string, std::string>& c) {
    auto valorDe = [&](const char* chave, const std::string& padrao) {
        const auto i = c.find(chave);
        return i == c.end() ? padrao : i->second;
    };
    std::vector<std::string> l{"[TEF]", "operacao=VENDA", "valor=" + valor, "rede=REDECARD",
                               "data=14/03/2026", "hora=10:31:07", "codigo_de_controle=987654"};
    if (tipo == "recusa" || tipo == "invalida") {
        // Windows-1252: "TRANSAÇÃO NEGADA"
        l.push_back("Mensagem_ao_operador=" + valorDe("mensagem", "TRANSA\xC7\xC3O NEGADA"));
    } else {
        l.push_back("NSU=" + valorDe("nsu", "000123456"));
        if (tipo != "aprova_sem_autorizacao")
            l.push_back("Codigo_de_autorizacao=" + valorDe("autorizacao", "A1B2C3"));
        l.push_back("nome_do_cliente=JOS\xC9 DA SILVA");
        l.push_back("Numero_do_cartao=4111111111111111");
        l.push_back("Tipo_de_Cartao=CREDITO");
        l.push_back("Nome_do_Produto=CR\xC9" "DITO \xC0 VISTA");
        l.push_back("Nome_do_cartao_padronizado=" + valorDe("bandeira", "MASTERCARD"));
        l.push_back("Mensagem_ao_operador=TRANSA\xC7\xC3O APROVADA");
    }
    std::string s;
    for (const auto& x : l) s += x + "\r\n";
    return s;
}

}  // namespace

int main() {
    auto c = cenario();
    if (c["ignora_parada"] == "1")
        std::signal(SIGTERM, SIG_IGN);
    else
        std::signal(SIGTERM, aoParar);

    transcreve("inicio");
    transcreve("pasta " + std::filesystem::current_path().string());
    transcreve(std::string("resposta_antiga ") + (std::filesystem::exists("resp/tef.txt") ? "sim" : "nao"));

    std::string valor;
    const std::string conferencia = confere(le("req/tef.txt"), valor);
    std::string tipo = c.count("resposta") ? c["resposta"] : "aprova";
    if (conferencia.front() == '!') {
        transcreve("requisicao invalida: " + conferencia.substr(1));
        tipo = "invalida";
        c["mensagem"] = "REQUISICAO INVALIDA";
        valor = "0,00";
    } else {
        transcreve("requisicao ok");
        transcreve("valor " + valor);
    }

    const int atraso = c.count("atraso_ms") ? std::stoi(c["atraso_ms"]) : 0;
    if (!dorme(atraso, true)) {
        transcreve("parado");
        return 0;
    }
    if (c.count("espera_arquivo")) {
        while (!std::filesystem::exists(c["espera_arquivo"])) {
            if (!dorme(10, true)) {
                transcreve("parado");
                return 0;
            }
        }
    }
    if (tipo != "nenhuma") {
        std::filesystem::create_directories("resp");
        const std::string texto = resposta(tipo == "meio" ? "aprova" : tipo, valor, c);
        std::ofstream r("resp/tef.txt", std::ios::binary | std::ios::trunc);
        if (tipo == "meio") {
            // Cut inside a line, as a client caught in the middle of writing,
            // or between two lines.
            const std::size_t meio = texto.find("NSU=") + (c["corte"] == "linha" ? 0 : 2);
            r << texto.substr(0, meio) << std::flush;
            dorme(c.count("pausa_ms") ? std::stoi(c["pausa_ms"]) : 1500, false);
            r << texto.substr(meio) << std::flush;
        } else {
            r << texto << std::flush;
        }
        transcreve("resposta " + tipo);
    }
    if (c["fica"] == "1") {
        while (!pedidoParada) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        transcreve("parado");
        return 0;
    }
    transcreve("fim");
    return 0;
}
