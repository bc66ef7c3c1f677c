/*
 * Wires the terminal's NFC-e emission. abreSessaoNfce assembles a session from the current
 * configuration, and ganchosEmissao gives EmissaoVenda lambdas that open such sessions, print the
 * DANFCe and ask for the consumer's document. tratapendenciasInicio goes through the same session
 * path at start-up. The lambdas copy AmbienteTerminal by value, and with it its raw pointers.
 */
#include "nfce/ui/emissaoterminal.h"

#include <QWidget>

#include "nfce/ui/danfce.h"
#include "nfce/ui/tfrmcpfcupom.h"
#include "nfce/transportenfce.h"

namespace balcora::nfce {

std::unique_ptr<SessaoNfce> abreSessaoNfce(const AmbienteTerminal& a) {
    // Configuration errors and any missing addresses are gathered in conf.erros, so the operator
    // sees them all in one alert list.
    ConfiguracaoNfce conf = configuranfce(*a.banco, *a.dblocal, a.pastaTrabalho);
    const sefaz::EnderecosSefaz enderecos =
        sefaz::enderecosSefaz(conf.uf, conf.tpAmb, a.pastaTrabalho);
    usaQrCode(conf, enderecos.versaoQrCode);
    if (const QString falta = enderecos.faltando(); !falta.isEmpty()) conf.erros << falta;
    if (!conf.ok()) {
        a.prompt->beep();
        a.prompt->alertalista(QStringLiteral("Configuração da NFC-e incompleta"),
                              QStringLiteral("* * *"), &conf.erros, false, data::Mensagem);
        return nullptr;
    }
    // The order matters: gravacao takes a reference to retaguarda, and transmissao takes
    // references to gravacao and canal. The raw pointers captured by leXml point into this session
    // and stay valid only while it lives.
    auto s = std::make_unique<SessaoNfce>();
    s->path = conf.path;
    // When a.canal is set it supplies the channel; otherwise TransporteSefaz is built from
    // configuracaoTransporte.
    s->canal = a.canal ? a.canal(conf)
                       : std::make_unique<sefaz::TransporteSefaz>(
                             nfce::configuracaoTransporte(conf, a.pastaTrabalho));
    s->retaguarda = std::make_unique<link::Retaguarda>(a.retaguarda());
    s->gravacao = std::make_unique<GravacaoNfce>(
        *a.banco, *s->retaguarda, ConfiguracaoGravacao{a.pastaTrabalho, a.pastaDados, a.local},
        *a.ambiente);
    TransmissaoNfce::Ligacoes l;
    link::Retaguarda* ret = s->retaguarda.get();
    GravacaoNfce* grav = s->gravacao.get();
    l.leXml = [ret, grav](const QString& arquivo) {
        return ret->recebetexto(grav->pastaXmlRetaguarda(), arquivo).toUtf8();
    };
    s->transmissao = std::make_unique<TransmissaoNfce>(
        *a.banco, *s->gravacao, *s->canal, *a.prompt, conf, enderecos.urlQrCode, enderecos.urlChave,
        alvoSonda(a.pastaTrabalho), *a.ambiente, l);
    return s;
}

EmissaoVenda::Ganchos ganchosEmissao(const AmbienteTerminal& a) {
    EmissaoVenda::Ganchos g;
    g.sessao = [a] { return abreSessaoNfce(a); };
    g.imprime = [a](const fiscal::Nota& nota, const PathNfce& p) {
        OpcoesDanfce o;
        o.modelo = p.NFCE_Modelo_de_DANFCE;
        o.preview = p.nfce_preview;
        o.impressora = p.NFCE_Nome_impressora_padrao;
        o.largura = p.WQ_Largura_Danfce;
        o.avanco = p.NFCE_Avanco_Impressora_ESC_POS;
        o.linguagem = p.NFCE_Modelo_de_Impressora_ESC_POS;
        o.logo = p.NFCe_Pasta_Logo;
        // The A4 logo folder is read from the database again at each print.
        o.logoA4 = leconfignf(*a.banco).pastalogo;
        o.pastaTrabalho = a.pastaTrabalho;
        o.impressoraRecibo = a.impressao->impressoraPadrao();
        o.modeloRecibo = a.impressao->modelo();
        o.versao = a.versao;
        // A failed print is beeped and shown to the operator here, and only the ok flag goes back
        // to EmissaoVenda.
        const ResultadoDanfce r = imprimedanfce(nota, o, *a.saida, a.janela ? a.janela() : nullptr);
        if (!r.ok()) {
            a.prompt->beep();
            a.prompt->alerta(r.erro, data::Mensagem, QStringLiteral("* * *"));
        }
        return r.ok();
    };
    g.identificaConsumidor = [a] {
        // perguntaDocumento's result is called at once, so the question is asked at each
        // identification.
        return perguntaDocumento(a.pastaTrabalho, *a.prompt, a.janela ? a.janela() : nullptr)();
    };
    return g;
}

ResumoPendencias tratapendenciasInicio(const AmbienteTerminal& a) {
    // Runs inside the first activation: a failing database is told to the
    // operator and the notes wait for the next start.
    ResumoPendencias resumo;
    // Only DatabaseError is caught; any other exception leaves the function.
    try {
        // With automatic processing off, an empty summary comes back.
        if (!lepathnfce(*a.dblocal).NFCE_Processar_Pendecias_Automaticamente) return resumo;
        const std::unique_ptr<SessaoNfce> s = abreSessaoNfce(a);
        // A null session has already been reported to the operator by abreSessaoNfce.
        if (!s) return resumo;
        resumo = s->transmissao->tratapendenciasRecentes();
        // Offline, the notes simply wait (the status line says so); with
        // the authority answering, a note still open needs the operator.
        if (resumo.pendentes > 0 && s->transmissao->sefazonline()) {
            a.prompt->beep();
            a.prompt->alerta(
                QStringLiteral("%1 NFC-e pendente(s) não puderam ser resolvidas").arg(resumo.pendentes),
                data::Mensagem, QStringLiteral("Verifique em \"Gerenciamento de NFCe\""));
        }
    } catch (const data::DatabaseError& e) {
        a.prompt->beep();
        a.prompt->alerta(QStringLiteral("Não foi possível processar as NFCe pendentes"),
                         data::Mensagem, e.message());
    }
    return resumo;
}

}  // namespace balcora::nfce
