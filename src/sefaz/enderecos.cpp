#include "sefaz/enderecos.h"

#include <QFile>
#include <QXmlStreamReader>

namespace balcora::sefaz {

namespace {

struct NomeServico {
    const char* nome;
    const char* operacao;
};
constexpr NomeServico kNomes[] = {
    {"NFeAutorizacao4", "nfeAutorizacaoLote"},  {"NFeRetAutorizacao4", "nfeRetAutorizacaoLote"},
    {"NFeConsultaProtocolo4", "nfeConsultaNF"}, {"NFeStatusServico4", "nfeStatusServicoNF"},
    {"NFeInutilizacao4", "nfeInutilizacaoNF"},  {"NFeRecepcaoEvento4", "nfeRecepcaoEvento"},
};

// One authority's services: a base address per environment and the path of
// each service after it, in kServicos order. `eventoWsdl` and
// `retAutOperacaoProducao` carry the few published deviations.
struct Autorizador {
    const char* sigla;
    const char* homologacao;
    const char* producao;
    std::array<const char*, 6> caminhos;
    const char* eventoWsdl = nullptr;
    const char* retAutOperacaoProducao = nullptr;
};

constexpr std::array<const char*, 6> kCaminhosAsmxRs = {
    "NfeAutorizacao/NFeAutorizacao4.asmx", "NfeRetAutorizacao/NFeRetAutorizacao4.asmx",
    "NfeConsulta/NfeConsulta4.asmx",       "NfeStatusServico/NfeStatusServico4.asmx",
    "nfeinutilizacao/nfeinutilizacao4.asmx", "recepcaoevento/recepcaoevento4.asmx"};
constexpr std::array<const char*, 6> kCaminhosNomes = {
    "NFeAutorizacao4",  "NFeRetAutorizacao4", "NFeConsultaProtocolo4",
    "NFeStatusServico4", "NFeInutilizacao4",  "NFeRecepcaoEvento4"};
constexpr std::array<const char*, 6> kCaminhosNfeCurtos = {
    "NfeAutorizacao4",   "NfeRetAutorizacao4", "NfeConsulta4",
    "NfeStatusServico4", "NfeInutilizacao4",   "RecepcaoEvento4"};

const Autorizador kAutorizadores[] = {
    {"AM", "https://homnfce.sefaz.am.gov.br/nfce-services/services/",
     "https://nfce.sefaz.am.gov.br/nfce-services/services/", kCaminhosNfeCurtos},
    {"CE", "https://nfceh.sefaz.ce.gov.br/nfce4/services/",
     "https://nfce.sefaz.ce.gov.br/nfce4/services/", kCaminhosNomes, "NFeRecepcaoEvento"},
    {"GO", "https://homolog.sefaz.go.gov.br/nfe/services/",
     "https://nfe.sefaz.go.gov.br/nfe/services/", kCaminhosNomes, "NFeRecepcaoEvento"},
    {"MG", "https://hnfce.fazenda.mg.gov.br/nfce/services/",
     "https://nfce.fazenda.mg.gov.br/nfce/services/", kCaminhosNomes},
    {"MS", "https://hom.nfce.sefaz.ms.gov.br/ws/", "https://nfce.sefaz.ms.gov.br/ws/",
     kCaminhosNomes},
    {"MT", "https://homologacao.sefaz.mt.gov.br/nfcews/services/",
     "https://nfce.sefaz.mt.gov.br/nfcews/services/", kCaminhosNfeCurtos},
    {"PR", "https://homologacao.nfce.sefa.pr.gov.br/nfce/", "https://nfce.sefa.pr.gov.br/nfce/",
     kCaminhosNomes, "NFeRecepcaoEvento", "nfeRetAutorizacao"},
    {"RS", "https://nfce-homologacao.sefazrs.rs.gov.br/ws/", "https://nfce.sefazrs.rs.gov.br/ws/",
     kCaminhosAsmxRs},
    {"SP", "https://homologacao.nfce.fazenda.sp.gov.br/ws/", "https://nfce.fazenda.sp.gov.br/ws/",
     {"NFeAutorizacao4.asmx", "NFeRetAutorizacao4.asmx", "NFeConsultaProtocolo4.asmx",
      "NFeStatusServico4.asmx", "NFeInutilizacao4.asmx", "NFeRecepcaoEvento4.asmx"}},
    {"SVRS", "https://nfce-homologacao.svrs.rs.gov.br/ws/", "https://nfce.svrs.rs.gov.br/ws/",
     kCaminhosAsmxRs},
};

// Each state's QR-code address and consult address, homologation then
// production. Empty where the state publishes none we could confirm: such a
// state needs its addresses in webservices.xml.
struct EnderecosEstado {
    const char* uf;
    const char* qrHomologacao;
    const char* qrProducao;
    const char* chaveHomologacao;
    const char* chaveProducao;
};

const EnderecosEstado kEstados[] = {
    {"AC", "http://www.hml.sefaznet.ac.gov.br/nfce/qrcode", "http://www.sefaznet.ac.gov.br/nfce/qrcode",
     "www.sefaznet.ac.gov.br/nfce/consulta", "www.sefaznet.ac.gov.br/nfce/consulta"},
    {"AL", "http://nfce.sefaz.al.gov.br/QRCode/consultarNFCe.jsp",
     "http://nfce.sefaz.al.gov.br/QRCode/consultarNFCe.jsp", "www.sefaz.al.gov.br/nfce/consulta",
     "www.sefaz.al.gov.br/nfce/consulta"},
    {"AM", "https://sistemas.sefaz.am.gov.br/nfceweb-hom/consultarNFCe.jsp",
     "https://sistemas.sefaz.am.gov.br/nfceweb/consultarNFCe.jsp", "www.sefaz.am.gov.br/nfce/consulta",
     "www.sefaz.am.gov.br/nfce/consulta"},
    {"AP", "https://www.sefaz.ap.gov.br/nfcehml/nfce.php", "https://www.sefaz.ap.gov.br/nfce/nfcep.php",
     "www.sefaz.ap.gov.br/nfce/consulta", "www.sefaz.ap.gov.br/nfce/consulta"},
    {"BA", "http://hnfe.sefaz.ba.gov.br/servicos/nfce/qrcode.aspx",
     "http://nfe.sefaz.ba.gov.br/servicos/nfce/qrcode.aspx",
     "http://hinternet.sefaz.ba.gov.br/nfce/consulta", "http://www.sefaz.ba.gov.br/nfce/consulta"},
    {"CE", "http://nfceh.sefaz.ce.gov.br/pages/ShowNFCe.html",
     "http://nfce.sefaz.ce.gov.br/pages/ShowNFCe.html", "www.sefaz.ce.gov.br/nfce/consulta",
     "www.sefaz.ce.gov.br/nfce/consulta"},
    {"DF", "http://www.fazenda.df.gov.br/nfce/qrcode", "http://www.fazenda.df.gov.br/nfce/qrcode",
     "www.fazenda.df.gov.br/nfce/consulta", "www.fazenda.df.gov.br/nfce/consulta"},
    {"ES", "http://homologacao.sefaz.es.gov.br/ConsultaNFCe/qrcode.aspx",
     "http://app.sefaz.es.gov.br/ConsultaNFCe/qrcode.aspx", "www.sefaz.es.gov.br/nfce/consulta",
     "www.sefaz.es.gov.br/nfce/consulta"},
    {"GO", "http://homolog.sefaz.go.gov.br/nfeweb/sites/nfce/danfeNFCe",
     "http://nfe.sefaz.go.gov.br/nfeweb/sites/nfce/danfeNFCe",
     "www.nfce.go.gov.br/post/ver/214413/consulta-nfc-e-homologacao",
     "www.sefaz.go.gov.br/nfce/consulta"},
    {"MA", "http://www.hom.nfce.sefaz.ma.gov.br/portal/consultarNFCe.jsp",
     "https://nfce.sefaz.ma.gov.br/portal/consultarNFCe.jsp", "www.sefaz.ma.gov.br/nfce/consulta",
     "www.sefaz.ma.gov.br/nfce/consulta"},
    {"MG", "https://nfce.fazenda.mg.gov.br/portalnfce/sistema/qrcode.xhtml",
     "https://nfce.fazenda.mg.gov.br/portalnfce/sistema/qrcode.xhtml",
     "https://hportalsped.fazenda.mg.gov.br/portalnfce", "https://portalsped.fazenda.mg.gov.br/portalnfce"},
    {"MS", "http://www.dfe.ms.gov.br/nfce/qrcode", "http://www.dfe.ms.gov.br/nfce/qrcode",
     "http://www.dfe.ms.gov.br/nfce/consulta", "http://www.dfe.ms.gov.br/nfce/consulta"},
    {"MT", "http://homologacao.sefaz.mt.gov.br/nfce/consultanfce",
     "http://www.sefaz.mt.gov.br/nfce/consultanfce",
     "http://homologacao.sefaz.mt.gov.br/nfce/consultanfce",
     "http://www.sefaz.mt.gov.br/nfce/consultanfce"},
    {"PA", "https://appnfc.sefa.pa.gov.br/portal-homologacao/view/consultas/nfce/nfceForm.seam",
     "https://appnfc.sefa.pa.gov.br/portal/view/consultas/nfce/nfceForm.seam",
     "www.sefa.pa.gov.br/nfce/consulta", "www.sefa.pa.gov.br/nfce/consulta"},
    {"PB", "http://www.receita.pb.gov.br/nfcehom", "http://www.receita.pb.gov.br/nfce",
     "www.receita.pb.gov.br/nfcehom", "www.receita.pb.gov.br/nfce/consulta"},
    {"PE", "http://nfcehomolog.sefaz.pe.gov.br/nfce/consulta", "http://nfce.sefaz.pe.gov.br/nfce/consulta",
     "nfce.sefaz.pe.gov.br/nfce/consulta", "nfce.sefaz.pe.gov.br/nfce/consulta"},
    {"PI", "http://www.sefaz.pi.gov.br/nfce/qrcode", "http://www.sefaz.pi.gov.br/nfce/qrcode",
     "www.sefaz.pi.gov.br/nfce/consulta", "www.sefaz.pi.gov.br/nfce/consulta"},
    {"PR", "http://www.fazenda.pr.gov.br/nfce/qrcode", "http://www.fazenda.pr.gov.br/nfce/qrcode",
     "http://www.fazenda.pr.gov.br/nfce/consulta", "http://www.fazenda.pr.gov.br/nfce/consulta"},
    {"RJ", "http://www4.fazenda.rj.gov.br/consultaNFCe/QRCode",
     "http://www4.fazenda.rj.gov.br/consultaNFCe/QRCode", "www.fazenda.rj.gov.br/nfce/consulta",
     "www.fazenda.rj.gov.br/nfce/consulta"},
    {"RN", "http://hom.nfce.set.rn.gov.br/consultarNFCe.aspx", "http://nfce.set.rn.gov.br/consultarNFCe.aspx",
     "www.set.rn.gov.br/nfce/consulta", "www.set.rn.gov.br/nfce/consulta"},
    {"RO", "http://www.nfce.sefin.ro.gov.br/consultanfce/consulta.jsp",
     "http://www.nfce.sefin.ro.gov.br/consultanfce/consulta.jsp", "www.sefin.ro.gov.br/nfce/consulta",
     "www.sefin.ro.gov.br/nfce/consulta"},
    {"RR", "http://200.174.88.103:8080/nfce/servlet/qrcode", "https://www.sefaz.rr.gov.br/servlet/qrcode",
     "www.sefaz.rr.gov.br/nfce/consulta", "www.sefaz.rr.gov.br/nfce/consulta"},
    {"RS", "https://www.sefaz.rs.gov.br/NFCE/NFCE-COM.aspx", "https://www.sefaz.rs.gov.br/NFCE/NFCE-COM.aspx",
     "www.sefaz.rs.gov.br/nfce/consulta", "www.sefaz.rs.gov.br/nfce/consulta"},
    {"SC", "", "", "https://hom.sat.sef.sc.gov.br/nfce/consulta", "https://sat.sef.sc.gov.br/nfce/consulta"},
    {"SE", "http://www.hom.nfe.se.gov.br/nfce/qrcode", "http://www.nfce.se.gov.br/nfce/qrcode",
     "http://www.hom.nfe.se.gov.br/nfce/consulta", "http://www.nfce.se.gov.br/nfce/consulta"},
    {"SP", "https://www.homologacao.nfce.fazenda.sp.gov.br/qrcode",
     "https://www.nfce.fazenda.sp.gov.br/qrcode",
     "https://www.homologacao.nfce.fazenda.sp.gov.br/NFCeConsultaPublica",
     "https://www.nfce.fazenda.sp.gov.br/NFCeConsultaPublica"},
    {"TO", "http://homologacao.sefaz.to.gov.br/nfce/qrcode", "http://www.sefaz.to.gov.br/nfce/qrcode",
     "http://homologacao.sefaz.to.gov.br/nfce/consulta.jsf", "www.sefaz.to.gov.br/nfce/consulta"},
};

const Autorizador* autorizadorPorSigla(const QString& sigla) {
    for (const Autorizador& a : kAutorizadores)
        if (sigla == QLatin1String(a.sigla)) return &a;
    return nullptr;
}

const EnderecosEstado* estado(const QString& uf) {
    for (const EnderecosEstado& e : kEstados)
        if (uf == QLatin1String(e.uf)) return &e;
    return nullptr;
}

}  // namespace

QString nomeServico(Servico servico) {
    return QLatin1String(kNomes[static_cast<int>(servico)].nome);
}

QString operacaoServico(Servico servico) {
    return QLatin1String(kNomes[static_cast<int>(servico)].operacao);
}

bool servicoPorNome(const QString& nome, Servico* servico) {
    for (Servico s : kServicos)
        if (nome.compare(nomeServico(s), Qt::CaseInsensitive) == 0) {
            *servico = s;
            return true;
        }
    return false;
}

QString EnderecosSefaz::faltando() const {
    if (autorizador.isEmpty() && servicos[0].url.isEmpty())
        return QStringLiteral("Estado sem endereços de NFC-e conhecidos: '%1'").arg(uf);
    QStringList faltam;
    for (Servico s : kServicos)
        if (servico(s).url.isEmpty()) faltam << nomeServico(s);
    if (urlQrCode.isEmpty()) faltam << QStringLiteral("QRCode");
    if (urlChave.isEmpty()) faltam << QStringLiteral("ConsultaChave");
    if (faltam.isEmpty()) return {};
    return QStringLiteral("Endereço não configurado para %1 (%2): %3")
        .arg(uf, tpAmb == 1 ? QStringLiteral("produção") : QStringLiteral("homologação"),
             faltam.join(QStringLiteral(", ")));
}

QString autorizadorNfce(const QString& uf) {
    const QString u = uf.trimmed().toUpper();
    if (!estado(u)) return {};
    return autorizadorPorSigla(u) ? u : QStringLiteral("SVRS");
}

EnderecosSefaz enderecosPadrao(const QString& uf, int tpAmb) {
    EnderecosSefaz e;
    e.uf = uf.trimmed().toUpper();
    e.tpAmb = tpAmb == 1 ? 1 : 2;
    const bool producao = e.tpAmb == 1;
    for (Servico s : kServicos) {
        e.servico(s).wsdl = nomeServico(s);
        e.servico(s).operacao = operacaoServico(s);
    }
    e.autorizador = autorizadorNfce(e.uf);
    if (const Autorizador* a = autorizadorPorSigla(e.autorizador)) {
        const QString base = QLatin1String(producao ? a->producao : a->homologacao);
        for (Servico s : kServicos)
            e.servico(s).url = base + QLatin1String(a->caminhos[static_cast<int>(s)]);
        if (a->eventoWsdl) e.servico(Servico::RecepcaoEvento).wsdl = QLatin1String(a->eventoWsdl);
        if (producao && a->retAutOperacaoProducao)
            e.servico(Servico::RetAutorizacao).operacao = QLatin1String(a->retAutOperacaoProducao);
    }
    if (const EnderecosEstado* st = estado(e.uf)) {
        e.urlQrCode = QLatin1String(producao ? st->qrProducao : st->qrHomologacao);
        e.urlChave = QLatin1String(producao ? st->chaveProducao : st->chaveHomologacao);
    }
    return e;
}

EnderecosSefaz aplicaWebservices(EnderecosSefaz e, const QString& arquivo) {
    QFile f(arquivo);
    if (!f.exists()) return e;
    if (!f.open(QIODevice::ReadOnly)) {
        e.avisos << QStringLiteral("%1: não foi possível ler o arquivo").arg(arquivo);
        return e;
    }
    // Read whole first, so a broken file changes nothing.
    EnderecosSefaz novo = e;
    QXmlStreamReader x(&f);
    if (x.readNextStartElement()) {
        if (x.name() != QLatin1String("webservices"))
            x.raiseError(QStringLiteral("a raiz deve ser <webservices>"));
        const QXmlStreamAttributes raiz = x.attributes();
        if (raiz.hasAttribute(QLatin1String("autoridades")))
            novo.autoridades = raiz.value(QLatin1String("autoridades")).toString().trimmed();
    }
    while (!x.hasError() && x.readNextStartElement()) {
        if (x.name() != QLatin1String("url")) {
            x.skipCurrentElement();
            continue;
        }
        const QXmlStreamAttributes at = x.attributes();
        const QString servico = at.value(QLatin1String("servico")).toString().trimmed();
        const QString uf = at.value(QLatin1String("uf")).toString().trimmed().toUpper();
        const QString amb = at.value(QLatin1String("tpAmb")).toString().trimmed();
        const QString operacao = at.value(QLatin1String("operacao")).toString().trimmed();
        const QString wsdl = at.value(QLatin1String("wsdl")).toString().trimmed();
        const QString versao = at.value(QLatin1String("versao")).toString().trimmed();
        const QString url = x.readElementText().trimmed();
        if (!uf.isEmpty() && uf != novo.uf) continue;
        if (!amb.isEmpty() && amb != QString::number(novo.tpAmb)) continue;
        Servico s;
        if (servico.compare(QLatin1String("QRCode"), Qt::CaseInsensitive) == 0) {
            if (!url.isEmpty() || versao.isEmpty()) novo.urlQrCode = url;
            if (versao == u"2" || versao == u"3")
                novo.versaoQrCode = versao.toInt();
            else if (!versao.isEmpty())
                novo.avisos << QStringLiteral("%1: versão do QR Code desconhecida '%2'; mantida a %3")
                                   .arg(arquivo, versao)
                                   .arg(novo.versaoQrCode);
        } else if (servico.compare(QLatin1String("ConsultaChave"), Qt::CaseInsensitive) == 0) {
            novo.urlChave = url;
        } else if (servicoPorNome(servico, &s)) {
            EnderecoServico& es = novo.servico(s);
            if (!url.isEmpty()) es.url = url;
            if (!operacao.isEmpty()) es.operacao = operacao;
            if (!wsdl.isEmpty()) es.wsdl = wsdl;
        } else {
            novo.avisos << QStringLiteral("%1: serviço desconhecido '%2'").arg(arquivo, servico);
        }
    }
    if (x.hasError()) {
        e.avisos << QStringLiteral("%1: linha %2: %3; endereços padrão mantidos")
                        .arg(arquivo)
                        .arg(x.lineNumber())
                        .arg(x.errorString());
        return e;
    }
    return novo;
}

EnderecosSefaz enderecosSefaz(const QString& uf, int tpAmb, const QString& pastaTrabalho) {
    return aplicaWebservices(enderecosPadrao(uf, tpAmb),
                             pastaTrabalho + u'/' + QLatin1String(kArquivoWebservices));
}

}  // namespace balcora::sefaz
