// nerix-estoque: loads seals into the stand-in's stock and reports it.
//
//   nerix-estoque (--ini ARQUIVO.ini | --estoque ARQUIVO) carrega FAIXA|ARQUIVO
//   nerix-estoque (--ini ARQUIVO.ini | --estoque ARQUIVO) resumo
//   nerix-estoque (--ini ARQUIVO.ini | --estoque ARQUIVO) lista [L|R|U|D]
//
// FAIXA is a range such as XBCD00001-XBCD01000 (random codes are generated); ARQUIVO a text file of
// "number code" lines. A bad line or a seal already in the stock refuses the whole batch.
#include "Estoque.h"

#include <cctype>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Lote = std::vector<std::pair<std::string, std::string>>;

constexpr const char *kIniPadrao = "[Estoque]\r\nArquivo=NerixGeral.estoque\r\n";

int uso()
{
    std::cerr << "uso: nerix-estoque (--ini NerixGeral.ini | --estoque ARQUIVO) comando\n"
                 "  carrega FAIXA|ARQUIVO   carrega um lote: XBCD00001-XBCD01000 (códigos aleatórios gerados)\n"
                 "                          ou um arquivo de linhas \"número código\"\n"
                 "  resumo                  quantidade de selos por estado\n"
                 "  lista [L|R|U|D]         selos com estado e dados do ato\n";
    return 2;
}

std::string geraCodigo(std::mt19937 &gerador)
{
    static const char letras[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::uniform_int_distribution<int> d(0, 35);
    std::string codigo;
    for (std::size_t i = 0; i < nerix::kTamanhoCodigo; ++i)
        codigo += letras[d(gerador)];
    return codigo;
}

// "XBCD00001-XBCD01000": the same prefix, then numbers of the same width.
bool ehFaixa(const std::string &arg)
{
    const std::size_t traco = arg.find('-');
    return traco == nerix::kTamanhoNumero && arg.size() == 2 * nerix::kTamanhoNumero + 1;
}

Lote loteDaFaixa(const std::string &faixa)
{
    const std::string primeiro = faixa.substr(0, nerix::kTamanhoNumero);
    const std::string ultimo = faixa.substr(nerix::kTamanhoNumero + 1);
    const auto erro = [&](const std::string &motivo) {
        return nerix::ErroEstoque("faixa " + faixa + ": " + motivo);
    };
    if (!nerix::NumeroValido(primeiro) || !nerix::NumeroValido(ultimo))
        throw erro("os números têm 9 letras maiúsculas ou algarismos");
    std::size_t digitos = 0;
    while (digitos < primeiro.size() && std::isdigit(static_cast<unsigned char>(primeiro[primeiro.size() - 1 - digitos])))
        ++digitos;
    const std::size_t tamPrefixo = primeiro.size() - digitos;
    if (digitos == 0 || ultimo.compare(0, tamPrefixo, primeiro, 0, tamPrefixo) != 0 ||
        ultimo.find_first_not_of("0123456789", tamPrefixo) != std::string::npos)
        throw erro("os dois números precisam do mesmo prefixo seguido de algarismos");
    const unsigned long long de = std::stoull(primeiro.substr(tamPrefixo));
    const unsigned long long ate = std::stoull(ultimo.substr(tamPrefixo));
    if (ate < de)
        throw erro("o último número é menor que o primeiro");
    std::random_device semente;
    std::mt19937 gerador(semente());
    Lote lote;
    lote.reserve(ate - de + 1);
    char numero[32];
    for (unsigned long long n = de; n <= ate; ++n) {
        std::snprintf(numero, sizeof numero, "%0*llu", int(digitos), n);
        lote.emplace_back(primeiro.substr(0, tamPrefixo) + numero, geraCodigo(gerador));
    }
    return lote;
}

// The batch from a file, with the line number of each seal for the messages.
Lote loteDoArquivo(const std::string &nome, std::vector<std::size_t> &linhas)
{
    std::ifstream arquivo(nome, std::ios::binary);
    if (!arquivo)
        throw nerix::ErroEstoque("não foi possível abrir " + nome);
    Lote lote;
    std::string linha;
    std::size_t n = 0;
    while (std::getline(arquivo, linha)) {
        ++n;
        if (!linha.empty() && linha.back() == '\r')
            linha.pop_back();
        if (linha.find_first_not_of(" \t") == std::string::npos)
            continue;  // blank lines carry nothing
        std::istringstream campos(linha);
        std::string numero, codigo, resto;
        campos >> numero >> codigo >> resto;
        if (!nerix::NumeroValido(numero) || !nerix::CodigoValido(codigo) || !resto.empty())
            throw nerix::ErroEstoque(nome + ", linha " + std::to_string(n) +
                                     ": esperado \"número código\" (9 e 3 letras maiúsculas ou algarismos): " + linha);
        lote.emplace_back(numero, codigo);
        linhas.push_back(n);
    }
    return lote;
}

int carrega(const std::string &arquivo, const std::string &origem)
{
    const bool faixa = ehFaixa(origem);
    std::vector<std::size_t> linhas;
    const Lote lote = faixa ? loteDaFaixa(origem) : loteDoArquivo(origem, linhas);
    const auto onde = [&](std::size_t i) {
        return faixa ? "faixa " + origem : origem + ", linha " + std::to_string(linhas[i]);
    };
    nerix::AlteraEstoque(arquivo, true, [&](nerix::Estoque &estoque) {
        std::set<std::string> existentes;
        for (std::size_t p = estoque.Primeira(); p != nerix::Estoque::npos; p = estoque.Seguinte(p))
            existentes.emplace(estoque.Numero(p));
        std::set<std::string> doLote;
        for (std::size_t i = 0; i < lote.size(); ++i) {
            if (existentes.count(lote[i].first))
                throw nerix::ErroEstoque(onde(i) + ": o selo " + lote[i].first + " já está no estoque");
            if (!doLote.insert(lote[i].first).second)
                throw nerix::ErroEstoque(onde(i) + ": o selo " + lote[i].first + " se repete no lote");
        }
        estoque.Acrescenta(lote);
        return true;
    });
    std::cout << lote.size() << " selos carregados em " << arquivo << "\n";
    return 0;
}

const char *nomeEstado(char e)
{
    switch (e) {
    case 'L': return "livre";
    case 'R': return "reservado";
    case 'U': return "usado";
    case 'D': return "devolvido";
    }
    return "?";
}

int resumo(const std::string &arquivo)
{
    const nerix::Estoque estoque = nerix::LeEstoque(arquivo);
    std::size_t l = 0, r = 0, u = 0, d = 0;
    for (std::size_t p = estoque.Primeira(); p != nerix::Estoque::npos; p = estoque.Seguinte(p)) {
        switch (estoque.Estado(p)) {
        case 'L': ++l; break;
        case 'R': ++r; break;
        case 'U': ++u; break;
        case 'D': ++d; break;
        }
    }
    std::cout << "livre: " << l << "\nreservado: " << r << "\nusado: " << u << "\ndevolvido: " << d
              << "\ntotal: " << estoque.Quantidade() << "\n";
    return 0;
}

// One line per seal, tab-separated: number, code, state and the state's data.
int lista(const std::string &arquivo, const std::string &filtro)
{
    if (!filtro.empty() && (filtro.size() != 1 || std::string("LRUD").find(filtro[0]) == std::string::npos))
        return uso();
    const nerix::Estoque estoque = nerix::LeEstoque(arquivo);
    std::string saida;
    for (std::size_t p = estoque.Primeira(); p != nerix::Estoque::npos; p = estoque.Seguinte(p)) {
        if (!filtro.empty() && estoque.Estado(p) != filtro[0])
            continue;
        std::vector<std::string> campos = estoque.Campos(p);
        campos[2] = nomeEstado(campos[2][0]);
        for (std::size_t k = 0; k < campos.size(); ++k) {
            if (k)
                saida += '\t';
            for (const char c : campos[k])
                saida += (c == '\t' || c == '\n' || c == '\r') ? ' ' : c;
        }
        saida += '\n';
    }
    std::cout << saida;
    return 0;
}

}  // namespace

int main(int argc, char **argv)
{
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string arquivo;
    std::string ini;
    std::size_t i = 0;
    for (; i + 1 < args.size(); i += 2) {
        if (args[i] == "--ini")
            ini = args[i + 1];
        else if (args[i] == "--estoque")
            arquivo = args[i + 1];
        else
            break;
    }
    if (i >= args.size() || (ini.empty() == arquivo.empty()))
        return uso();
    const std::string comando = args[i];
    const std::vector<std::string> resto(args.begin() + std::ptrdiff_t(i) + 1, args.end());
    try {
        if (!ini.empty()) {
            arquivo = nerix::ArquivoDoIni(ini);
            if (arquivo.empty()) {
                if (comando != "carrega" || std::ifstream(ini))
                    throw nerix::ErroEstoque(ini + " não indica o arquivo do estoque ([Estoque] Arquivo=)");
                // A new stock: the ini that the library will read beside itself.
                std::ofstream novo(ini, std::ios::binary);
                novo << kIniPadrao;
                novo.close();
                if (!novo)
                    throw nerix::ErroEstoque("não foi possível criar " + ini);
                arquivo = nerix::ArquivoDoIni(ini);
            }
        }
        if (comando == "carrega" && resto.size() == 1)
            return carrega(arquivo, resto[0]);
        if (comando == "resumo" && resto.empty())
            return resumo(arquivo);
        if (comando == "lista" && resto.size() <= 1)
            return lista(arquivo, resto.empty() ? std::string() : resto[0]);
        return uso();
    } catch (const std::exception &e) {
        std::cerr << "nerix-estoque: " << e.what() << "\n";
        return 1;
    }
}
