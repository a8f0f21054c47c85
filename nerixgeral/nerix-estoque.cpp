// nerix-estoque: loads seals into the stand-in's stock, reports it, releases reservations and
// converts a stock of the text form.
//
//   nerix-estoque (--ini ARQUIVO.ini | --estoque ARQUIVO) carrega FAIXA|ARQUIVO
//   nerix-estoque (--ini ARQUIVO.ini | --estoque ARQUIVO) resumo
//   nerix-estoque (--ini ARQUIVO.ini | --estoque ARQUIVO) lista [L|R|U|D]
//   nerix-estoque (--ini ARQUIVO.ini | --estoque ARQUIVO) reservas | libera NUMERO | converte | verifica
//
// FAIXA is a range such as XBCD00001-XBCD01000 (random codes are generated); ARQUIVO a text file of
// "number code" lines. A bad line or a seal already in the stock refuses the whole batch.
#include "Estoque.h"
#include "EstoqueFixo.h"
#include "Processo.h"

#include <cctype>
#include <cstdlib>
#include <functional>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "Arquivo.h"
#include "Sistema.h"

namespace {

using Lote = std::vector<std::pair<std::string, std::string>>;

// The ini written when `carrega` is given through --ini and that ini does not exist yet. It names
// the stock NerixGeral.estoque and uses CRLF line endings.
constexpr const char *kIniPadrao = "[Estoque]\r\nArquivo=NerixGeral.estoque\r\n";

// Exit status 2 marks a command line that was not understood. Failures of a known command return 1
// instead, so scripts can tell the two apart. `lista` also returns this for a bad state filter.
int uso()
{
    std::cerr << "uso: nerix-estoque (--ini NerixGeral.ini | --estoque ARQUIVO) comando\n"
                 "  carrega FAIXA|ARQUIVO   carrega um lote: XBCD00001-XBCD01000 (códigos aleatórios gerados)\n"
                 "                          ou um arquivo de linhas \"número código\"\n"
                 "  resumo                  quantidade de selos por estado\n"
                 "  lista [L|R|U|D]         selos com estado e dados do ato\n"
                 "  reservas                selos reservados, com estação, processo e se ele ainda existe\n"
                 "  libera NÚMERO           devolve ao estoque um selo reservado (estação que parou)\n"
                 "  converte                passa um estoque em texto para a forma de registros fixos\n"
                 "  verifica                confere o estoque inteiro e repara registros rasgados\n";
    return 2;
}

std::string geraCodigo(std::mt19937 &gerador)
{
    // 36 characters: the 26 capital letters and the 10 digits.
    static const char letras[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    // Bounds are inclusive, so 0 to 35 picks any of the 36 characters and never the terminating
    // NUL that `sizeof letras` would also count.
    std::uniform_int_distribution<int> d(0, 35);
    std::string codigo;
    for (std::size_t i = 0; i < nerix::kTamanhoCodigo; ++i)
        codigo += letras[d(gerador)];
    return codigo;
}

// "XBCD00001-XBCD01000": the same prefix, then numbers of the same width.
bool ehFaixa(const std::string &arg)
{
    // Only the shape is checked here: a dash right after one number and one number's length after
    // it. With the 9-character numbers of the usage text, "XBCD00001-XBCD01000" is 19 characters
    // with the dash at 9. Anything else is read as a file name.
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
    // Counts the trailing digits of the first number. For XBCD00001 that gives 5 digits and the
    // prefix "XBCD"; the prefix may hold digits only where a letter follows them.
    std::size_t digitos = 0;
    while (digitos < primeiro.size() && std::isdigit(static_cast<unsigned char>(primeiro[primeiro.size() - 1 - digitos])))
        ++digitos;
    const std::size_t tamPrefixo = primeiro.size() - digitos;
    // The last number must repeat the first one's prefix and have only digits after it. Both
    // numbers have the same length, so their digit parts have the same width and the formatted
    // numbers below never grow wider.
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
    // XBCD00001-XBCD01000 gives de 1 and ate 1000, so 1000 seals are reserved here.
    lote.reserve(ate - de + 1);
    char numero[32];
    for (unsigned long long n = de; n <= ate; ++n) {
        // Pads to the digit width: n 42 with 5 digits gives "00042", and the seal is XBCD00042.
        std::snprintf(numero, sizeof numero, "%0*llu", int(digitos), n);
        lote.emplace_back(primeiro.substr(0, tamPrefixo) + numero, geraCodigo(gerador));
    }
    return lote;
}

// The batch from a file, with the line number of each seal for the messages.
Lote loteDoArquivo(const std::string &nome, std::vector<std::size_t> &linhas)
{
    // Opened in binary, so a CRLF file leaves a trailing '\r' that is stripped below.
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
        // A third word lands in resto and refuses the line, as does a missing code.
        campos >> numero >> codigo >> resto;
        if (!nerix::NumeroValido(numero) || !nerix::CodigoValido(codigo) || !resto.empty())
            throw nerix::ErroEstoque(nome + ", linha " + std::to_string(n) +
                                     ": esperado \"número código\" (9 e 3 letras maiúsculas ou algarismos): " + linha);
        lote.emplace_back(numero, codigo);
        // Only accepted seals get an entry, so linhas[i] stays the file line of lote[i] for the
        // messages of `carrega`.
        linhas.push_back(n);
    }
    return lote;
}

// The lock wait, in milliseconds, passed to every open of the stock. `main` replaces it only when
// --ini is given.
int g_esperaMs = 10000;  // NerixGeral.ini's EsperaTrava when given

bool existe(const std::string &arquivo)
{
    return ::access(arquivo.c_str(), F_OK) == 0;
}

// Every seal of the stock, whichever its form, in load order.
std::vector<nerix::Selo> todos(const std::string &arquivo)
{
    if (nerix::EstoqueFixo::EhFormaFixa(arquivo)) {
        nerix::EstoqueFixo e;
        // Opened for reading only (false), for the listings.
        e.Abre(arquivo, false, g_esperaMs, false);
        return e.Todos();
    }
    const nerix::Estoque estoque = nerix::LeEstoque(arquivo, g_esperaMs);
    std::vector<nerix::Selo> selos;
    selos.reserve(estoque.Quantidade());
    for (std::size_t p = estoque.Primeira(); p != nerix::Estoque::npos; p = estoque.Seguinte(p)) {
        std::vector<std::string> c = estoque.Campos(p);
        // The state is the first character of the third field. Every field after it becomes the
        // state's data, so dados[0] is the first field after the state.
        selos.push_back(nerix::Selo{c[0], c[1], c[2][0], std::vector<std::string>(c.begin() + 3, c.end())});
    }
    return selos;
}

int carrega(const std::string &arquivo, const std::string &origem)
{
    const bool faixa = ehFaixa(origem);
    std::vector<std::size_t> linhas;
    const Lote lote = faixa ? loteDaFaixa(origem) : loteDoArquivo(origem, linhas);
    const auto onde = [&](std::size_t i) {
        return faixa ? "faixa " + origem : origem + ", linha " + std::to_string(linhas[i]);
    };
    // Every seal is checked against the stock and against the batch's earlier seals. The first
    // conflict throws before anything is written, so a batch is loaded whole or not at all.
    const auto confere = [&](const std::function<bool(const std::string &)> &noEstoque) {
        std::set<std::string> doLote;
        for (std::size_t i = 0; i < lote.size(); ++i) {
            if (noEstoque(lote[i].first))
                throw nerix::ErroEstoque(onde(i) + ": o selo " + lote[i].first + " já está no estoque");
            if (!doLote.insert(lote[i].first).second)
                throw nerix::ErroEstoque(onde(i) + ": o selo " + lote[i].first + " se repete no lote");
        }
    };
    if (!existe(arquivo)) {
        // A new stock is made in the form of records changed in place.
        confere([](const std::string &) { return false; });
        nerix::EstoqueFixo::Cria(arquivo, lote);
    } else if (nerix::EstoqueFixo::EhFormaFixa(arquivo)) {
        nerix::EstoqueFixo e;
        // Opened for writing, so the existing numbers are read from the same open stock that
        // `Acrescenta` then extends.
        e.Abre(arquivo, true, g_esperaMs, false);
        std::set<std::string> existentes;
        for (const nerix::Selo &s : e.Todos())
            existentes.insert(s.numero);
        confere([&](const std::string &n) { return existentes.count(n) > 0; });
        e.Acrescenta(lote);
    } else {
        nerix::AlteraEstoque(
            arquivo, true,
            [&](nerix::Estoque &estoque) {
                // Collected inside the `AlteraEstoque` callback, so the check and the append
                // happen under the same hold on the text stock.
                std::set<std::string> existentes;
                for (std::size_t p = estoque.Primeira(); p != nerix::Estoque::npos; p = estoque.Seguinte(p))
                    existentes.emplace(estoque.Numero(p));
                confere([&](const std::string &n) { return existentes.count(n) > 0; });
                estoque.Acrescenta(lote);
                return true;
            },
            g_esperaMs);
    }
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
    // A state other than L, R, U or D is counted only in the total.
    std::size_t l = 0, r = 0, u = 0, d = 0;
    const std::vector<nerix::Selo> selos = todos(arquivo);
    for (const nerix::Selo &s : selos) {
        switch (s.estado) {
        case 'L': ++l; break;
        case 'R': ++r; break;
        case 'U': ++u; break;
        case 'D': ++d; break;
        }
    }
    std::cout << "livre: " << l << "\nreservado: " << r << "\nusado: " << u << "\ndevolvido: " << d
              << "\ntotal: " << selos.size() << "\n";
    return 0;
}

void acrescentaCampo(std::string &saida, const std::string &campo)
{
    // Tabs and line breaks inside a field become blanks, so each seal stays one line with fixed
    // tab-separated columns.
    saida += '\t';
    for (const char c : campo)
        saida += (c == '\t' || c == '\n' || c == '\r') ? ' ' : c;
}

// One line per seal, tab-separated: number, code, state and the state's data.
int lista(const std::string &arquivo, const std::string &filtro)
{
    // The filter must be exactly one of L, R, U, D; "LR" or "x" gives the usage text and status 2.
    if (!filtro.empty() && (filtro.size() != 1 || std::string("LRUD").find(filtro[0]) == std::string::npos))
        return uso();
    std::string saida;
    for (const nerix::Selo &s : todos(arquivo)) {
        if (!filtro.empty() && s.estado != filtro[0])
            continue;
        saida += s.numero + '\t' + s.codigo + '\t' + nomeEstado(s.estado);
        for (const std::string &campo : s.dados)
            acrescentaCampo(saida, campo);
        saida += '\n';
    }
    std::cout << saida;
    return 0;
}

// The reservations with their holders: number, code, user, system, time, workstation, process
// and whether that process is still running ("ativo"), has ended ("encerrado"), runs on another
// workstation ("outra estação") or was not recorded ("sem registro").
int reservas(const std::string &arquivo)
{
    const std::string estacao = nerix::NomeEstacao();
    std::string saida;
    for (const nerix::Selo &s : todos(arquivo)) {
        if (s.estado != 'R')
            continue;
        // A missing field reads as empty, so a short record cannot index past its data.
        const auto campo = [&](std::size_t k) { return k < s.dados.size() ? s.dados[k] : std::string(); };
        std::string situacao = "sem registro";
        // Indexes follow the reservation `GerarSelo` writes: data 0 user, 2 system, 3 time, 4
        // workstation, 5 process, 6 process start. A process id is judged only when the
        // workstation is this one or was not recorded. No process id means "sem registro".
        if (!campo(4).empty() && campo(4) != estacao)
            situacao = "outra estação";
        else if (!campo(5).empty())
            situacao = nerix::ProcessoEncerrado(std::atoll(campo(5).c_str()), std::strtoull(campo(6).c_str(), nullptr, 10))
                           ? "encerrado"
                           : "ativo";
        saida += s.numero + '\t' + s.codigo;
        // Skips data 1 (the system code) and 6 (the process start) when printing.
        for (const std::size_t k : {0, 2, 3, 4, 5})
            acrescentaCampo(saida, campo(k));
        acrescentaCampo(saida, situacao);
        saida += '\n';
    }
    std::cout << saida;
    return 0;
}

// Hands a reservation back by hand (for a holder that cannot do it: a workstation that died).
int libera(const std::string &arquivo, const std::string &numero)
{
    // Recorded as the one who handed the seal back, with a reason naming the workstation the tool
    // ran on.
    const std::string quem = "nerix-estoque";
    const std::string motivo = "liberado à mão em " + nerix::NomeEstacao();
    bool liberado = false;
    if (nerix::EstoqueFixo::EhFormaFixa(arquivo)) {
        nerix::EstoqueFixo e;
        e.Abre(arquivo, true, g_esperaMs, false);
        liberado = e.Devolve(numero, quem, motivo);
    } else {
        nerix::AlteraEstoque(
            arquivo, false,
            [&](nerix::Estoque &estoque) {
                const std::size_t i = estoque.Procura(numero);
                // Only a reserved seal can be released. A free, used, handed-back or unknown
                // number changes nothing and ends with status 1.
                if (i == nerix::Estoque::npos || estoque.Estado(i) != 'R')
                    return false;
                // Same handed-back layout as the library's automatic release: number, code, D,
                // who, time, reason.
                estoque.Troca(i, {numero, std::string(estoque.Codigo(i)), "D", quem, nerix::HoraAtual(), motivo});
                liberado = true;
                return true;
            },
            g_esperaMs);
    }
    if (!liberado) {
        std::cerr << "nerix-estoque: o selo " << numero << " não está reservado em " << arquivo << "\n";
        return 1;
    }
    std::cout << "selo " << numero << " liberado\n";
    return 0;
}

// The text form made into records changed in place; the text form is kept as "<stock>.antigo".
int converte(const std::string &arquivo)
{
    // Running it again on a converted stock changes nothing and succeeds.
    if (nerix::EstoqueFixo::EhFormaFixa(arquivo)) {
        std::cout << arquivo << " já está na forma de registros fixos\n";
        return 0;
    }
    std::size_t quantidade = 0;
    // Under the text form's lock, so that no workstation changes it while it is copied.
    nerix::AlteraEstoque(
        arquivo, false,
        [&](nerix::Estoque &estoque) {
            std::vector<nerix::Selo> selos;
            selos.reserve(estoque.Quantidade());
            for (std::size_t p = estoque.Primeira(); p != nerix::Estoque::npos; p = estoque.Seguinte(p)) {
                std::vector<std::string> c = estoque.Campos(p);
                selos.push_back(nerix::Selo{c[0], c[1], c[2][0], std::vector<std::string>(c.begin() + 3, c.end())});
            }
            // Any earlier .antigo is removed first, so the name is free for the text stock about
            // to be kept under it.
            const std::string antigo = arquivo + ".antigo";
            ::unlink(antigo.c_str());
            // The text form is kept under the new name before `CriaDe` replaces the stock. If that
            // fails, the stock has not been touched yet.
            if (!nerix::LigaArquivo(arquivo, antigo))
                throw nerix::ErroEstoque("não foi possível guardar " + antigo);
            // Done while `AlteraEstoque` holds the text form's lock. A library call waiting on
            // that lock gets `EstoqueConvertido` and retries on the new form.
            nerix::EstoqueFixo::CriaDe(arquivo, selos, arquivo);
            quantidade = selos.size();
            // Returns false, as the other callbacks do when the text records were left as they
            // are. The seals went into the new form instead.
            return false;
        },
        g_esperaMs);
    std::cout << quantidade << " selos convertidos em " << arquivo << " (forma de texto guardada em " << arquivo
              << ".antigo)\n";
    return 0;
}

// The whole stock read and checked; in the form of records, torn copies are repaired.
int verifica(const std::string &arquivo)
{
    if (nerix::EstoqueFixo::EhFormaFixa(arquivo)) {
        nerix::EstoqueFixo e;
        // Opening for writing runs the whole-stock check, and `UltimaVerificacao` reports what
        // that open repaired.
        e.Abre(arquivo, true, g_esperaMs, false);
        const nerix::Contagem &c = e.UltimaVerificacao();
        std::cout << "estoque íntegro: " << e.Quantidade() << " selos (registros fixos)\nreparados: " << c.reparados
                  << "\n";
        return 0;
    }
    // A text stock that cannot be read throws, which reaches the catch in `main` and gives status
    // 1.
    const nerix::Estoque estoque = nerix::LeEstoque(arquivo, g_esperaMs);
    std::cout << "estoque íntegro: " << estoque.Quantidade() << " selos (texto)\n";
    return 0;
}

}  // namespace

int main(int argc, char **argv)
{
#if defined(_WIN32)
    // Lines end in "\n" on every system, so that scripts read one listing everywhere.
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
#endif
    // The options come in pairs and end at the first argument that is not an option. For "--ini
    // a.ini resumo" the loop stops with i at 2, the command.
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
    // Exactly one of --ini and --estoque, plus a command. Neither, both, or a missing command
    // gives the usage text.
    if (i >= args.size() || (ini.empty() == arquivo.empty()))
        return uso();
    const std::string comando = args[i];
    const std::vector<std::string> resto(args.begin() + std::ptrdiff_t(i) + 1, args.end());
    try {
        if (!ini.empty()) {
            // Only the lock wait is taken from the ini; the stock's file comes from
            // `ArquivoDoIni`.
            g_esperaMs = nerix::LeConfiguracao(ini).esperaMs;
            arquivo = nerix::ArquivoDoIni(ini);
            if (arquivo.empty()) {
                // An ini that names no stock is an error, except for `carrega` when the ini does
                // not exist yet. In that case it is created with the default contents.
                if (comando != "carrega" || std::ifstream(ini))
                    throw nerix::ErroEstoque(ini + " não indica o arquivo do estoque ([Estoque] Arquivo=)");
                // A new stock: the ini that the library will read beside itself.
                std::ofstream novo(ini, std::ios::binary);
                novo << kIniPadrao;
                novo.close();
                // Checked after close, so a failed write or flush is caught too.
                if (!novo)
                    throw nerix::ErroEstoque("não foi possível criar " + ini);
                // Read again, so the new stock's path comes from the ini just written.
                arquivo = nerix::ArquivoDoIni(ini);
            }
        }
        // Each command takes an exact number of arguments; any other count falls through to the
        // usage text.
        if (comando == "carrega" && resto.size() == 1)
            return carrega(arquivo, resto[0]);
        if (comando == "resumo" && resto.empty())
            return resumo(arquivo);
        if (comando == "lista" && resto.size() <= 1)
            return lista(arquivo, resto.empty() ? std::string() : resto[0]);
        if (comando == "reservas" && resto.empty())
            return reservas(arquivo);
        if (comando == "libera" && resto.size() == 1)
            return libera(arquivo, resto[0]);
        if (comando == "converte" && resto.empty())
            return converte(arquivo);
        if (comando == "verifica" && resto.empty())
            return verifica(arquivo);
        return uso();
    } catch (const std::exception &e) {
        std::cerr << "nerix-estoque: " << e.what() << "\n";
        return 1;
    }
}
