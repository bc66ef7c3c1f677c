#pragma once
// The fixed data of the demo shop: what it sells, who buys there, where
// they live. A mixed shop of a Porto Alegre neighbourhood: groceries,
// drinks, cleaning, hardware, electrical, paint, stationery, clothing,
// household goods, car and pet supplies, and a weighing counter.
//
// Only data; demoshop.cpp turns it into rows.

#include <vector>

namespace balcora::admin::demo {

// The tables read best one entry to a line.
// clang-format off

// A size, colour or kind of an item, with its price relative to the
// item's base price and the two free complements (colour and size of
// clothing).
struct Variant {
    const char* text;
    double factor = 1.0;
    const char* complemento1 = nullptr;
    const char* complemento2 = nullptr;
};

struct Item {
    const char* name;
    const char* unit;
    const char* ncm;
    double price;  // base sale price, before the variant and the brand
    std::vector<Variant> variants;
};

// Every item of a category is made in every variant by every brand.
struct Category {
    const char* group;  // grupos.descricao and the product line
    const char* refPrefix;
    bool substitution;       // ICMS already retained by substitution
    const char* pisCofins;   // PIS/COFINS situation code
    std::vector<const char*> brands;
    std::vector<Item> items;
};

// Clothing comes in colours and sizes: one variant for each pair.
inline std::vector<Variant> colourSizes(const std::vector<const char*>& colours,
                                        const std::vector<const char*>& sizes) {
    std::vector<Variant> out;
    for (const char* c : colours)
        for (const char* s : sizes) out.push_back({nullptr, 1.0, c, s});
    return out;
}

inline const std::vector<Category>& categories() {
    static const std::vector<Category> kCategories = {
        {"MERCEARIA", "MER", false, "49",
         {"PAMPA", "SERRANA", "BOA MESA", "SUL FORTE", "CAMPEIRA", "D'AVILA", "COLONIAL", "MINUANO"},
         {{"ARROZ BRANCO TIPO 1", "UN", "10063021", 6.90, {{"1KG"}, {"2KG", 1.9}, {"5KG", 4.4}}},
          {"ARROZ PARBOILIZADO", "UN", "10063021", 7.20, {{"1KG"}, {"5KG", 4.5}}},
          {"FEIJAO PRETO TIPO 1", "UN", "07133319", 8.50, {{"500G", 0.55}, {"1KG"}}},
          {"ACUCAR CRISTAL", "UN", "17019900", 4.80, {{"1KG"}, {"2KG", 1.9}, {"5KG", 4.5}}},
          {"CAFE TORRADO E MOIDO", "UN", "09012100", 15.90, {{"250G", 0.55}, {"500G"}}},
          {"ERVA-MATE CHIMARRAO", "UN", "09030090", 14.90, {{"500G", 0.55}, {"1KG"}}},
          {"FARINHA DE TRIGO", "UN", "11010010", 5.50, {{"1KG"}, {"5KG", 4.5}}},
          {"MACARRAO ESPAGUETE", "UN", "19021900", 4.20, {{"500G"}, {"1KG", 1.9}}},
          {"BISCOITO MARIA", "UN", "19053100", 3.90, {{"200G"}, {"400G", 1.8}}},
          {"OLEO DE SOJA", "UN", "15079011", 7.90, {{"900ML"}}},
          {"SAL REFINADO", "UN", "25010020", 2.50, {{"1KG"}}},
          {"LEITE UHT INTEGRAL", "UN", "04012010", 5.20, {{"1L"}}},
          {"LEITE UHT DESNATADO", "UN", "04012010", 5.40, {{"1L"}}},
          {"EXTRATO DE TOMATE", "UN", "20029090", 3.50, {{"340G"}}}}},
        {"BEBIDAS", "BEB", true, "04",
         {"SERRA AZUL", "GELADA", "TCHE", "FONTE SUL", "LAGOA", "COXILHA", "PAMPA", "VALE DO SOL"},
         {{"REFRIGERANTE COLA", "UN", "22021000", 8.50, {{"LATA 350ML", 0.45}, {"600ML", 0.6}, {"2L"}}},
          {"REFRIGERANTE GUARANA", "UN", "22021000", 7.90, {{"LATA 350ML", 0.45}, {"600ML", 0.6}, {"2L"}}},
          {"REFRIGERANTE LARANJA", "UN", "22021000", 7.50, {{"LATA 350ML", 0.45}, {"600ML", 0.6}, {"2L"}}},
          {"AGUA MINERAL SEM GAS", "UN", "22011000", 2.00, {{"500ML"}, {"1,5L", 1.8}, {"5L", 4.0}}},
          {"AGUA MINERAL COM GAS", "UN", "22011000", 2.50, {{"500ML"}, {"1,5L", 1.8}}},
          {"CERVEJA PILSEN", "UN", "22030000", 3.90, {{"LATA 350ML"}, {"LATA 473ML", 1.4}, {"GARRAFA 600ML", 2.2}}},
          {"CERVEJA PURO MALTE", "UN", "22030000", 4.90, {{"LATA 350ML"}, {"LATA 473ML", 1.4}, {"GARRAFA 600ML", 2.2}}},
          {"SUCO DE UVA INTEGRAL", "UN", "20096100", 12.90, {{"1L"}, {"1,5L", 1.4}}},
          {"SUCO DE LARANJA", "UN", "20091200", 9.90, {{"1L"}}}}},
        {"LIMPEZA", "LIM", false, "49",
         {"CRISTAL", "ALVURA", "BRILHANTE", "PAMPA", "NEVE", "SERRANA", "LIMPA SUL", "FLOR DO CAMPO"},
         {{"DETERGENTE LIQUIDO 500ML", "UN", "34022000", 2.50, {{"NEUTRO"}, {"LIMAO"}, {"COCO"}}},
          {"SABAO EM PO", "UN", "34022000", 12.90, {{"500G", 0.55}, {"1KG"}, {"2KG", 1.9}}},
          {"SABAO EM BARRA", "UN", "34011190", 6.90, {{"5X200G"}}},
          {"AMACIANTE DE ROUPAS", "UN", "38099190", 9.90, {{"2L"}, {"5L", 2.3}}},
          {"AGUA SANITARIA", "UN", "28289011", 4.50, {{"1L"}, {"2L", 1.8}}},
          {"DESINFETANTE 2L", "UN", "38089419", 5.90, {{"LAVANDA"}, {"EUCALIPTO"}, {"PINHO"}}},
          {"ESPONJA DUPLA FACE", "PC", "39249000", 1.50, {{"UNIDADE"}, {"PACOTE 3UN", 2.7}}},
          {"SACO PARA LIXO", "PC", "39232190", 7.90, {{"30L"}, {"50L", 1.3}, {"100L", 1.8}}},
          {"PAPEL HIGIENICO", "PC", "48181000", 19.90,
           {{"FOLHA SIMPLES 12 ROLOS"}, {"FOLHA DUPLA 12 ROLOS", 1.4}, {"FOLHA DUPLA 4 ROLOS", 0.5}}}}},
        {"HIGIENE", "HIG", false, "49",
         {"SUAVE", "NATURE", "FRESCOR", "PUREZA", "BELA", "ORVALHO", "MACIEZ", "SERRANA"},
         {{"SABONETE 90G", "UN", "34011190", 2.50, {{"ERVA-DOCE"}, {"ALOE VERA"}, {"AVEIA"}}},
          {"SHAMPOO", "UN", "33051000", 12.90, {{"350ML"}, {"750ML", 1.8}}},
          {"CONDICIONADOR", "UN", "33059000", 13.90, {{"350ML"}}},
          {"CREME DENTAL", "UN", "33061000", 4.90, {{"90G"}, {"180G", 1.8}}},
          {"DESODORANTE AEROSOL 150ML", "UN", "33072010", 13.90, {{"MASCULINO"}, {"FEMININO"}}},
          {"ESCOVA DENTAL", "UN", "96032100", 6.90, {{"MACIA"}, {"MEDIA"}}}}},
        {"FERRAGENS", "FER", false, "49",
         {"FORTEX", "ACOSUL", "FERRAMAX", "TCHE FERRO", "METALSUL", "GAUCHA", "PAMPA", "RIOGRANDENSE"},
         {{"PARAFUSO SEXTAVADO ZINCADO", "PC", "73181500", 0.45,
           {{"1/4 X 1POL"}, {"1/4 X 2POL", 1.4}, {"5/16 X 2POL", 1.9}, {"3/8 X 3POL", 3.2}}},
          {"PARAFUSO PHILIPS CHATA CX 100UN", "CX", "73181500", 18.90,
           {{"3,5X25MM"}, {"4,0X40MM", 1.3}, {"4,5X50MM", 1.6}}},
          {"PREGO COM CABECA", "KG", "73170090", 18.90, {{"12X12"}, {"15X15"}, {"17X27"}, {"18X30"}}},
          {"BUCHA DE NYLON", "PC", "39269090", 0.20, {{"S6"}, {"S8", 1.4}, {"S10", 2.0}}},
          {"FITA VEDA ROSCA", "UN", "39191010", 3.50, {{"18MMX10M"}, {"18MMX25M", 2.0}}},
          {"MARTELO UNHA", "UN", "82052000", 29.90, {{"23MM"}, {"27MM", 1.3}}},
          {"CHAVE DE FENDA", "UN", "82054000", 8.90, {{"1/8 X 4POL"}, {"3/16 X 6POL", 1.3}, {"1/4 X 8POL", 1.6}}},
          {"ALICATE UNIVERSAL", "UN", "82032010", 34.90, {{"6POL"}, {"8POL", 1.3}}},
          {"TRENA EMBORRACHADA", "UN", "90178010", 19.90, {{"3M"}, {"5M", 1.4}, {"8M", 2.0}}},
          {"CADEADO LATAO", "UN", "83011000", 24.90, {{"25MM"}, {"35MM", 1.4}, {"45MM", 1.9}}}}},
        {"ELETRICA", "ELE", true, "49",
         {"VOLTSUL", "LUMINAR", "ENERGIA", "CONDUMAX", "PAMPA", "FASE", "WATTS", "FAROL"},
         {{"LAMPADA LED BULBO BIVOLT", "UN", "85395000", 9.90, {{"9W"}, {"12W", 1.3}, {"15W", 1.6}, {"20W", 2.1}}},
          {"CABO FLEXIVEL 750V", "MT", "85444900", 2.10, {{"1,5MM"}, {"2,5MM", 1.5}, {"4MM", 2.4}, {"6MM", 3.5}}},
          {"TOMADA 2P+T 10A", "UN", "85366910", 8.90, {{"BRANCA"}, {"PRETA", 1.1}}},
          {"INTERRUPTOR SIMPLES", "UN", "85365090", 7.90, {{"BRANCO"}, {"PRETO", 1.1}}},
          {"DISJUNTOR DIN MONOPOLAR", "UN", "85362000", 14.90, {{"10A"}, {"16A"}, {"20A"}, {"32A", 1.2}}},
          {"FITA ISOLANTE", "UN", "39191010", 5.90, {{"10M"}, {"20M", 1.7}}},
          {"EXTENSAO ELETRICA 3 TOMADAS", "UN", "85444200", 29.90, {{"3M"}, {"5M", 1.3}, {"10M", 1.9}}},
          {"PILHA ALCALINA", "PC", "85061019", 12.90, {{"AA C/2"}, {"AAA C/2"}, {"AA C/4", 1.8}}}}},
        {"TINTAS", "TIN", true, "49",
         {"CORSUL", "TINTEX", "PAMPA COLOR", "SERRA TINTAS", "ARCO-IRIS", "GAUCHA"},
         {{"TINTA ACRILICA FOSCA", "LT", "32091010", 89.90,
           {{"BRANCO 3,6L"}, {"BRANCO 18L", 4.4}, {"GELO 3,6L"}, {"AREIA 3,6L"}, {"CONCRETO 3,6L"}, {"AZUL 3,6L"}}},
          {"ESMALTE SINTETICO 0,9L", "LT", "32089010", 49.90,
           {{"BRANCO"}, {"PRETO"}, {"VERMELHO"}, {"AZUL"}, {"CINZA"}}},
          {"MASSA CORRIDA", "UN", "32149000", 39.90, {{"5KG"}, {"25KG", 4.0}}},
          {"SELADOR ACRILICO", "LT", "32091010", 59.90, {{"3,6L"}, {"18L", 4.3}}},
          {"THINNER", "LT", "38140000", 24.90, {{"900ML"}, {"5L", 4.5}}},
          {"ROLO DE LA", "UN", "96034010", 19.90, {{"9CM"}, {"15CM", 1.3}, {"23CM", 1.6}}},
          {"PINCEL", "UN", "96034010", 6.90, {{"1POL"}, {"2POL", 1.5}, {"3POL", 2.1}}},
          {"LIXA PARA PAREDE", "UN", "68052000", 1.20, {{"GRAO 80"}, {"GRAO 100"}, {"GRAO 120"}, {"GRAO 150"}}}}},
        {"PAPELARIA", "PAP", false, "49",
         {"ESCOLAR SUL", "PAPELEX", "TRACO", "MIRA", "LETRA", "CADERNAO", "RISCO", "PAMPA"},
         {{"CANETA ESFEROGRAFICA", "UN", "96081000", 1.50, {{"AZUL"}, {"PRETA"}, {"VERMELHA"}}},
          {"LAPIS PRETO N.2", "UN", "96091000", 0.90, {{"UNIDADE"}, {"CX 12UN", 10.0}}},
          {"BORRACHA BRANCA", "UN", "40169200", 0.80, {{"PEQUENA"}, {"GRANDE", 1.8}}},
          {"CADERNO ESPIRAL", "UN", "48202000", 14.90,
           {{"1 MATERIA 96FLS", 0.6}, {"10 MATERIAS 200FLS", 1.5}, {"16 MATERIAS 256FLS", 1.9}}},
          {"PAPEL SULFITE A4", "PC", "48025610", 27.90, {{"RESMA 500FLS"}}},
          {"COLA BRANCA", "UN", "35069190", 2.90, {{"40G"}, {"90G", 1.8}, {"1KG", 6.0}}},
          {"TESOURA ESCOLAR", "UN", "82130000", 5.90, {{"PONTA REDONDA"}}},
          {"MARCA TEXTO", "UN", "96082000", 3.50, {{"AMARELO"}, {"VERDE"}, {"ROSA"}, {"LARANJA"}}},
          {"PASTA COM ELASTICO", "UN", "48203000", 3.90, {{"AZUL"}, {"VERDE"}, {"PRETA"}}},
          {"APONTADOR", "UN", "82141000", 1.50, {{"SIMPLES"}, {"COM DEPOSITO", 2.0}}},
          {"REGUA", "UN", "90171010", 2.50, {{"30CM"}, {"50CM", 1.6}}}}},
        {"VESTUARIO", "VES", false, "49",
         {"PAMPA WEAR", "GAUDERIO", "SUL MODA", "CAMPEIRO", "MINUANO", "QUERENCIA", "CHIRU"},
         {{"CAMISETA MANGA CURTA", "UN", "61091000", 29.90,
           colourSizes({"BRANCA", "PRETA", "AZUL"}, {"P", "M", "G", "GG"})},
          {"MEIA SOCIAL", "PC", "61159500", 9.90, colourSizes({"PRETA", "AZUL MARINHO", "CINZA"}, {"U"})},
          {"BONE ABA CURVA", "UN", "65050090", 24.90, colourSizes({"PRETO", "AZUL", "VERDE"}, {"U"})},
          {"BOMBACHA", "UN", "62034200", 129.90,
           colourSizes({"PRETA", "MARROM", "CINZA"}, {"38", "40", "42", "44"})},
          {"CHINELO DE DEDO", "PC", "64022000", 19.90,
           colourSizes({"PRETO"}, {"35/36", "37/38", "39/40", "41/42", "43/44"})},
          {"LENCO GAUCHO", "UN", "62141000", 19.90, colourSizes({"BRANCO", "VERMELHO", "AZUL"}, {"U"})}}},
        {"UTILIDADES DOMESTICAS", "UTI", false, "49",
         {"CASA SUL", "LAR FELIZ", "COZINHA GAUCHA", "PRATIK", "FORTE LAR", "PAMPA"},
         {{"CUIA DE CHIMARRAO PORONGO", "UN", "44199000", 34.90, {{"LISA"}, {"TALHADA", 1.5}}},
          {"BOMBA DE CHIMARRAO", "UN", "73239900", 24.90, {{"INOX"}, {"ALPACA", 1.8}}},
          {"GARRAFA TERMICA", "UN", "96170010", 59.90, {{"1L"}, {"1,8L", 1.3}}},
          {"PANELA DE PRESSAO", "UN", "76151000", 119.90, {{"4,5L"}, {"7L", 1.3}}},
          {"FRIGIDEIRA ANTIADERENTE", "UN", "76151000", 59.90, {{"20CM"}, {"24CM", 1.2}, {"28CM", 1.5}}},
          {"COPO AMERICANO 190ML", "CX", "70133700", 19.90, {{"CX 6UN"}}},
          {"PRATO RASO PORCELANA", "UN", "69111010", 8.90, {{"BRANCO"}}},
          {"ESPETO PARA CHURRASCO", "UN", "82159990", 14.90, {{"60CM"}, {"75CM", 1.3}}},
          {"CARVAO VEGETAL", "PC", "44029000", 19.90, {{"3KG"}, {"5KG", 1.5}}}}},
        {"AUTOMOTIVO", "AUT", true, "04",
         {"MOTORSUL", "RODAGEM", "AUTOMAX", "PISTA", "TURBO", "ESTRADA"},
         {{"OLEO LUBRIFICANTE MOTOR", "LT", "27101932", 32.90, {{"15W40 1L"}, {"20W50 1L"}, {"5W30 1L", 1.4}}},
          {"ADITIVO PARA RADIADOR", "LT", "38200000", 19.90, {{"1L"}}},
          {"PALHETA LIMPADOR", "UN", "85129000", 29.90, {{"14POL"}, {"16POL"}, {"18POL"}, {"20POL"}, {"22POL"}}},
          {"LAMPADA AUTOMOTIVA", "UN", "85392110", 24.90, {{"H1"}, {"H3"}, {"H4", 1.2}, {"H7", 1.2}}},
          {"FLUIDO DE FREIO", "UN", "38190000", 18.90, {{"DOT3 500ML"}, {"DOT4 500ML", 1.3}}}}},
        {"PET SHOP", "PET", false, "49",
         {"LATIDO", "MIAU", "AMIGO FIEL", "PATINHA", "FAZENDA SUL"},
         {{"RACAO CAES ADULTOS", "PC", "23091000", 39.90, {{"3KG"}, {"10KG", 3.0}, {"15KG", 4.2}}},
          {"RACAO CAES FILHOTES", "PC", "23091000", 44.90, {{"3KG"}, {"10KG", 3.0}}},
          {"RACAO GATOS ADULTOS", "PC", "23091000", 34.90, {{"1KG"}, {"3KG", 2.7}}},
          {"AREIA HIGIENICA", "PC", "25081000", 14.90, {{"4KG"}, {"12KG", 2.6}}},
          {"PETISCO PARA CAES", "PC", "23091000", 9.90, {{"65G"}, {"500G", 5.5}}}}},
    };
    return kCategories;
}

// Products of the weighing counter: sold by the kilogram from scale
// labels, found by `codigo_balanca` (1, 2, ... in this order).
struct ScaleItem {
    const char* name;
    const char* group;
    const char* ncm;
    double price;
};

inline const std::vector<ScaleItem>& scaleItems() {
    static const std::vector<ScaleItem> kItems = {
        {"TOMATE LONGA VIDA", "HORTIFRUTI", "07020000", 7.99},
        {"BATATA INGLESA", "HORTIFRUTI", "07019000", 5.49},
        {"CEBOLA", "HORTIFRUTI", "07031019", 4.99},
        {"BANANA CATURRA", "HORTIFRUTI", "08039000", 5.99},
        {"MACA GALA", "HORTIFRUTI", "08081000", 9.99},
        {"LARANJA VALENCIA", "HORTIFRUTI", "08051000", 3.99},
        {"ALHO ROXO", "HORTIFRUTI", "07032090", 29.90},
        {"CENOURA", "HORTIFRUTI", "07061000", 4.49},
        {"QUEIJO PRATO FATIADO", "FRIOS", "04069090", 54.90},
        {"QUEIJO COLONIAL", "FRIOS", "04069090", 49.90},
        {"PRESUNTO COZIDO FATIADO", "FRIOS", "16024900", 34.90},
        {"SALAME COLONIAL", "FRIOS", "16010000", 59.90},
        {"MORTADELA FATIADA", "FRIOS", "16010000", 19.90},
        {"PAO FRANCES", "PADARIA", "19059090", 14.90},
        {"CUCA DE UVA", "PADARIA", "19059090", 24.90},
        {"LINGUICA CAMPEIRA", "ACOUGUE", "16010000", 29.90},
        {"COSTELA BOVINA", "ACOUGUE", "02012090", 39.90},
        {"PICANHA BOVINA", "ACOUGUE", "02013000", 79.90},
        {"COXA E SOBRECOXA DE FRANGO", "ACOUGUE", "02071400", 14.90},
        {"AMENDOIM TORRADO A GRANEL", "MERCEARIA", "20081100", 29.90},
    };
    return kItems;
}

// Cities of the shop and its customers, with their IBGE municipality codes.
struct City {
    const char* name;
    const char* ibge;
    const char* cep;  // a postal code of the city centre
};

inline const std::vector<City>& cities() {
    static const std::vector<City> kCities = {
        {"PORTO ALEGRE", "4314902", "90010-000"},   {"CANOAS", "4304606", "92010-000"},
        {"CAXIAS DO SUL", "4305108", "95020-000"},  {"NOVO HAMBURGO", "4313409", "93510-000"},
        {"SÃO LEOPOLDO", "4318705", "93010-000"},   {"GRAVATAÍ", "4309209", "94010-000"},
        {"VIAMÃO", "4323002", "94410-000"},         {"ALVORADA", "4300604", "94810-000"},
        {"CACHOEIRINHA", "4303103", "94910-000"},   {"ESTEIO", "4307708", "93260-000"},
        {"SAPUCAIA DO SUL", "4320008", "93210-000"}, {"PELOTAS", "4314407", "96010-000"},
        {"SANTA MARIA", "4316907", "97010-000"},    {"PASSO FUNDO", "4314100", "99010-000"},
    };
    return kCities;
}

// The shop's customers after the anonymous consumer. A company has a
// trade name; a person has a birth date.
struct Customer {
    const char* name;
    const char* fantasia;  // companies only
    const char* street;
    const char* number;
    const char* bairro;
    int city;  // index in cities()
    int birthYear, birthMonth, birthDay;  // persons only
    const char* profession;
};

inline const std::vector<Customer>& customers() {
    static const std::vector<Customer> kCustomers = {
        {"JOÃO CARLOS D'AVILA", nullptr, "RUA GENERAL LIMA E SILVA", "512", "CIDADE BAIXA", 0, 1978, 3, 14, "ELETRICISTA"},
        {"MARIA DA GRAÇA PEREIRA", nullptr, "AV. ASSIS BRASIL", "2230", "PASSO D'AREIA", 0, 1965, 11, 2, "PROFESSORA"},
        {"ANTÔNIO LUIZ BORGES", nullptr, "RUA DA REPÚBLICA", "77", "CIDADE BAIXA", 0, 1959, 7, 21, "APOSENTADO"},
        {"FERNANDA SCHNEIDER", nullptr, "RUA FLORES DA CUNHA", "1450", "CENTRO", 1, 1990, 5, 30, "ENFERMEIRA"},
        {"PAULO ROBERTO MACHADO", nullptr, "RUA SINIMBU", "988", "CENTRO", 2, 1983, 9, 9, "PEDREIRO"},
        {"LUCIANA KRAUSE", nullptr, "RUA BENTO GONÇALVES", "310", "CENTRO", 3, 1987, 1, 17, "CONTADORA"},
        {"CARLOS EDUARDO FAGUNDES", nullptr, "RUA INDEPENDÊNCIA", "55", "CENTRO", 4, 1972, 12, 25, "MOTORISTA"},
        {"ROSÂNGELA DOS SANTOS", nullptr, "AV. DORIVAL CÂNDIDO LUZ DE OLIVEIRA", "4100", "SÃO VICENTE", 5, 1969, 4, 8, "COSTUREIRA"},
        {"JORGE LUIS WEBER", nullptr, "RUA JOSÉ GARIBALDI", "1203", "CENTRO", 6, 1980, 8, 19, "PINTOR"},
        {"PATRÍCIA OLIVEIRA RAMOS", nullptr, "AV. PRESIDENTE GETÚLIO VARGAS", "890", "CENTRO", 7, 1995, 2, 3, "ESTUDANTE"},
        {"MARCOS ANTÔNIO SILVEIRA", nullptr, "RUA PROTÁSIO ALVES", "3400", "PETRÓPOLIS", 0, 1975, 6, 27, "ENCANADOR"},
        {"ADRIANA MÜLLER", nullptr, "AV. FLORES DA CUNHA", "640", "VILA CACHOEIRINHA", 8, 1984, 10, 12, "COMERCIANTE"},
        {"RICARDO TEIXEIRA LOPES", nullptr, "RUA SANTA CATARINA", "212", "CENTRO", 9, 1968, 3, 1, "MECÂNICO"},
        {"SIMONE DE OLIVEIRA", nullptr, "RUA OSVALDO ARANHA", "77", "CENTRO", 10, 1992, 7, 7, "CABELEIREIRA"},
        {"CONSTRUTORA SERRA GAÚCHA LTDA", "SERRA GAÚCHA CONSTRUÇÕES", "RUA OS DEZOITO DO FORTE", "1800", "SÃO PELEGRINO", 2, 0, 0, 0, nullptr},
        {"PADARIA PÃO QUENTE LTDA", "PADARIA PÃO QUENTE", "AV. BENJAMIN CONSTANT", "1020", "SÃO JOÃO", 0, 0, 0, 0, nullptr},
        {"ESCOLA INFANTIL PEQUENO PRÍNCIPE LTDA", "PEQUENO PRÍNCIPE", "RUA DOM PEDRO II", "455", "HIGIENÓPOLIS", 0, 0, 0, 0, nullptr},
        {"OFICINA MECÂNICA PISTÃO LTDA", "OFICINA PISTÃO", "AV. GUILHERME SCHELL", "6200", "CENTRO", 1, 0, 0, 0, nullptr},
        {"DISTRIBUIDORA PAMPA ALIMENTOS LTDA", "PAMPA DISTRIBUIDORA", "AV. SERTÓRIO", "5500", "SARANDI", 0, 0, 0, 0, nullptr},
        {"REDE SUL MEIOS DE PAGAMENTO S.A.", "REDE SUL CARTÕES", "AV. CARLOS GOMES", "700", "BOA VISTA", 0, 0, 0, 0, nullptr},
    };
    return kCustomers;
}

// clang-format on

}  // namespace balcora::admin::demo
