// The seal history's search over 1,000,000 RASTRO rows through the window's search code
// (TDM::ConsultaRastro: by seal, by book and page, by one day) against its floor: the same
// indexed query, prepared once, run straight on the Firebird client with no code of the program
// (a read-only transaction, the values bound, every row fetched into the client's buffers).
// The million rows are written once (one EXECUTE BLOCK, the indexes built after it) into
// rastro-1m.fdb in this program's build folder and kept there for the next runs.
#include "config/Configuracao.h"
#include "dados/ConsultaRastro.h"
#include "dados/CriaBanco.h"
#include "dados/uDM.h"
#include "plataforma/Erro.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>

#include "RelatorioComPiso.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <ibase.h>
#include <memory>
#include <string>
#include <vector>

namespace {

// Number of RASTRO rows Semeia writes; the expected counts in Buscas were worked out for this many
// (the one-day search needs about 218,880 + 1,440 rows to exist).
constexpr int Linhas = 1000000;
// The most rows a search shows. Each statement binds Limite + 1 to "first ?", so a 201st row tells
// that more matched; Executa counts rows until it has 201: at linhas = 200 the loop still fetches,
// and at 201 it stops.
constexpr int Limite = 200;

// ---- The floor: the Firebird client alone ----

bool Falhou(const ISC_STATUS *s) { return s[0] == 1 && s[1] != 0; }

// Joins every message fb_interpret draws from the status vector, each followed by a space;
// fb_interpret advances p over the vector. The result is empty when the vector yields no message.
std::string Texto(const ISC_STATUS *status)
{
    std::string t;
    char b[512];
    const ISC_STATUS *p = status;
    while (fb_interpret(b, sizeof b, &p) > 0)
        t += std::string(b) + ' ';
    return t;
}

// A value to bind to one "?"; only the member named by tipo is read by Executa.
struct Valor {
    enum Tipo { Inteiro, Texto, Momento } tipo;
    ISC_INT64 inteiro = 0;
    std::string texto;
    ISC_TIMESTAMP momento{};
};

Valor Int(ISC_INT64 v) { return {Valor::Inteiro, v, {}, {}}; }
Valor Txt(const char *s) { return {Valor::Texto, 0, s, {}}; }
// Midnight of the given day as a Firebird timestamp: fields left zero in tm give 00:00:00, and tm
// counts years from 1900 and months from 0, so Dia(2024, 6, 1) sets tm_year 124, tm_mon 5.
Valor Dia(int ano, int mes, int dia)
{
    struct tm t {};
    t.tm_year = ano - 1900;
    t.tm_mon = mes - 1;
    t.tm_mday = dia;
    Valor v{Valor::Momento, 0, {}, {}};
    isc_encode_timestamp(&t, &v.momento);
    return v;
}

// The floor's connection and statement, attached and prepared once in the constructor. On a
// failure the constructor stores the message and returns early, so Erro() must be checked before
// Executa is called.
class PisoConsulta {
public:
    PisoConsulta(const std::string &banco, const std::string &sql)
    {
        // Connection parameters: the version byte, then the character-set tag, its length (4) and
        // "UTF8".
        std::string dpb(1, static_cast<char>(isc_dpb_version1));
        dpb += static_cast<char>(isc_dpb_lc_ctype);
        dpb += static_cast<char>(4);
        dpb += "UTF8";
        ISC_STATUS_ARRAY st;
        if (isc_attach_database(st, 0, banco.c_str(), &m_db, static_cast<short>(dpb.size()), dpb.data()), Falhou(st)) {
            erro(st);
            return;
        }
        isc_tr_handle tr = 0;
        // This transaction serves only the prepare and is committed at once; each search starts
        // its own.
        isc_start_transaction(st, &tr, 1, &m_db, 0, nullptr);
        if (Falhou(st)) {
            erro(st);
            return;
        }
        isc_dsql_allocate_statement(st, &m_db, &m_stmt);
        // Room for 20 output columns and 10 parameters; the statements select 10 columns and bind
        // at most 3 values.
        m_saida = novo(20);
        if (!Falhou(st))
            isc_dsql_prepare(st, &tr, &m_stmt, 0, sql.c_str(), SQL_DIALECT_V6, m_saida);
        if (!Falhou(st)) {
            m_entrada = novo(10);
            isc_dsql_describe_bind(st, &m_stmt, SQL_DIALECT_V6, m_entrada);
        }
        ISC_STATUS_ARRAY st2;
        // The commit's status goes to st2 so that st still holds the allocate, prepare or describe
        // result checked next.
        isc_commit_transaction(st2, &tr);
        if (Falhou(st)) {
            erro(st);
            return;
        }
        // Output buffers as the server describes the columns.
        m_buf.resize(static_cast<size_t>(m_saida->sqld));
        m_ind.resize(static_cast<size_t>(m_saida->sqld));
        for (int i = 0; i < m_saida->sqld; ++i) {
            XSQLVAR &v = m_saida->sqlvar[i];
            // Two bytes more than the column's length leave room for the length prefix of the
            // varchar columns. sqldata points into these inner vectors, so they must not be
            // resized afterwards.
            m_buf[static_cast<size_t>(i)].resize(static_cast<size_t>(v.sqllen) + 2);
            v.sqldata = m_buf[static_cast<size_t>(i)].data();
            v.sqlind = &m_ind[static_cast<size_t>(i)];
        }
    }
    // The statement is dropped before the detach; both descriptor areas came from calloc in novo.
    ~PisoConsulta()
    {
        ISC_STATUS_ARRAY st;
        if (m_stmt)
            isc_dsql_free_statement(st, &m_stmt, DSQL_drop);
        if (m_db)
            isc_detach_database(st, &m_db);
        std::free(m_entrada);
        std::free(m_saida);
    }
    // The handles and descriptor areas are owned, so a copy would free them twice.
    PisoConsulta(const PisoConsulta &) = delete;
    PisoConsulta &operator=(const PisoConsulta &) = delete;

    const std::string &Erro() const { return m_erro; }

    // One search: the rows fetched, -1 on failure.
    int Executa(std::vector<Valor> valores)
    {
        std::vector<short> ind(valores.size(), 0);
        std::vector<std::vector<char>> textos(valores.size());
        for (size_t i = 0; i < valores.size(); ++i) {
            XSQLVAR &v = m_entrada->sqlvar[i];
            v.sqlind = &ind[i];
            Valor &x = valores[i];
            if (x.tipo == Valor::Inteiro) {
                // Each value's own type replaces the described one; the added 1 marks the
                // parameter nullable, so sqlind (0, not null) is read.
                v.sqltype = SQL_INT64 + 1;
                v.sqlscale = 0;
                v.sqllen = sizeof(ISC_INT64);
                v.sqldata = reinterpret_cast<char *>(&x.inteiro);
            } else if (x.tipo == Valor::Momento) {
                v.sqltype = SQL_TIMESTAMP + 1;
                v.sqllen = sizeof(ISC_TIMESTAMP);
                v.sqldata = reinterpret_cast<char *>(&x.momento);
            } else {
                // Varchar layout: a 2-byte length in host byte order, then the bytes; "L833"
                // becomes length 4 followed by its four characters.
                const unsigned short n = static_cast<unsigned short>(x.texto.size());
                textos[i].resize(2 + n);
                std::memcpy(textos[i].data(), &n, 2);
                std::memcpy(textos[i].data() + 2, x.texto.data(), n);
                v.sqltype = SQL_VARYING + 1;
                v.sqllen = static_cast<ISC_SHORT>(n);
                v.sqldata = textos[i].data();
            }
        }
        ISC_STATUS_ARRAY st;
        isc_tr_handle tr = 0;
        // Each search runs in a read-only, read-committed, record-version, no-wait transaction.
        static const char tpb[] = {isc_tpb_version3, isc_tpb_read, isc_tpb_read_committed, isc_tpb_rec_version,
                                   isc_tpb_nowait};
        isc_start_transaction(st, &tr, 1, &m_db, static_cast<unsigned short>(sizeof tpb), tpb);
        if (Falhou(st))
            return erro(st), -1;
        isc_dsql_execute(st, &tr, &m_stmt, SQL_DIALECT_V6, m_entrada);
        int linhas = 0;
        // isc_dsql_fetch returns 0 for each row; the loop also ends on a failure or once Limite +
        // 1 rows have been counted.
        while (!Falhou(st) && linhas <= Limite && isc_dsql_fetch(st, &m_stmt, SQL_DIALECT_V6, m_saida) == 0)
            ++linhas;
        const bool falhou = Falhou(st);
        if (falhou)
            erro(st);
        ISC_STATUS_ARRAY st2;
        // DSQL_close closes the cursor but keeps the statement prepared for the next call; these
        // calls report into st2, so they do not change the result.
        isc_dsql_free_statement(st2, &m_stmt, DSQL_close);
        isc_commit_transaction(st2, &tr);
        return falhou ? -1 : linhas;
    }

private:
    // calloc zeroes the area, and XSQLDA_LENGTH(n) sizes the header plus n column entries; the
    // destructor releases it with std::free.
    static XSQLDA *novo(int n)
    {
        auto *da = static_cast<XSQLDA *>(std::calloc(1, XSQLDA_LENGTH(n)));
        da->version = SQLDA_VERSION1;
        da->sqln = static_cast<ISC_SHORT>(n);
        return da;
    }
    void erro(const ISC_STATUS *st) { m_erro = Texto(st); }

    isc_db_handle m_db = 0;
    isc_stmt_handle m_stmt = 0;
    XSQLDA *m_entrada = nullptr;
    XSQLDA *m_saida = nullptr;
    // One buffer per output column, with each column's null indicator in m_ind; the output area's
    // pointers refer to both.
    std::vector<std::vector<char>> m_buf;
    std::vector<short> m_ind;
    std::string m_erro;
};

// The three searches: the statements as written for the floor, and the window's filters.
const char Colunas[] =
    "select first ? R.ID, cast(R.SELO as varchar(9) character set win1252), cast(R.ALEATORIO as varchar(3) character "
    "set win1252), cast(R.USUARIO as varchar(30) character set win1252), R.ATO, cast(R.TP_CUSTAS as varchar(2) "
    "character set win1252), cast(R.LIVRO as varchar(10) character set win1252), cast(R.FOLHA as varchar(4) character "
    "set win1252), R.TERMO, R.DATA_HORA from RASTRO R where ";
// Each text parameter is cast exactly as the window's code casts it; main compares the whole
// statement with the one MontaConsultaRastro builds.
const char Texto255[] = "cast(? as varchar(255) character set win1252)";

// One search: the filter for the window's code, and the statement and bound values the floor runs.
struct Busca {
    const char *nome;
    FiltroRastro filtro;
    std::string sql;
    std::vector<Valor> valores;
    int esperadas;  // rows the search returns
};

// Seals are 'B' plus eight digits, so B00500000 starts only row 500,000: 1 row. Book L833 holds
// rows 499,800 to 500,399, and page 101 among them means i / 2 = 250,000, which gives rows 500,000
// and 500,001: 2 rows. June 1st has 1,440 acts, so that search is capped at Limite.
std::vector<Busca> Buscas()
{
    std::vector<Busca> b;
    FiltroRastro selo;
    selo.selo = QStringLiteral("B0050-0000");
    b.push_back({"selo", selo,
                 std::string(Colunas) + "R.SELO starting with " + Texto255 + " order by R.DATA_HORA + 0 desc, R.ID + 0 desc",
                 {Int(Limite + 1), Txt("B00500000")}, 1});
    FiltroRastro livro;
    livro.livro = QStringLiteral("L833");
    livro.folha = QStringLiteral("101");
    b.push_back({"livro_folha", livro,
                 std::string(Colunas) + "R.LIVRO = " + Texto255 + " and R.FOLHA = " + Texto255
                     + " order by R.DATA_HORA + 0 desc, R.ID + 0 desc",
                 {Int(Limite + 1), Txt("L833"), Txt("101")}, 2});
    FiltroRastro dia;
    dia.de = QDate(2024, 6, 1);
    dia.ate = QDate(2024, 6, 1);
    b.push_back({"periodo", dia,
                 std::string(Colunas) + "R.DATA_HORA >= ? and R.DATA_HORA < ? order by R.DATA_HORA desc, R.ID desc",
                 {Int(Limite + 1), Dia(2024, 6, 1), Dia(2024, 6, 2)}, Limite});
    return b;
}

// ---- The seeded database ----

QString Semeia(const QString &arquivo)
{
    // An existing file is used as it stands; it is neither seeded again nor checked.
    if (QFile::exists(arquivo))
        return {};
    // The rows go into a ".novo" file, and any leftover from an earlier run is removed first.
    const QString novo = arquivo + QStringLiteral(".novo");
    QFile::remove(novo);
    try {
        OpcoesCriaBanco o;
        o.banco = novo;
        CriaBanco(o);
    } catch (const Erro &e) {
        return e.texto();
    }
    std::fprintf(stderr, "writing %d RASTRO rows into %s (once)...\n", Linhas, qPrintable(arquivo));
    const QByteArray caminho = novo.toLocal8Bit();
    ISC_STATUS_ARRAY st;
    isc_db_handle db = 0;
    std::string dpb(1, static_cast<char>(isc_dpb_version1));
    if (isc_attach_database(st, 0, caminho.constData(), &db, static_cast<short>(dpb.size()), dpb.data()), Falhou(st))
        return QString::fromStdString(Texto(st));
    // A book of 300 pages, two acts a page; seven clerks; an act a minute from 01/01/2024.
    const std::string bloco =
        "execute block as declare i integer = 1; begin "
        "while (i <= " + std::to_string(Linhas) + ") do begin "
        "insert into RASTRO (ID, SELO, ALEATORIO, USUARIO, ATO, TP_CUSTAS, LIVRO, FOLHA, TERMO, DATA_HORA) values "
        "(:i, 'B' || lpad(:i, 8, '0'), 'ABC', 'USUARIO ' || mod(:i, 7), mod(:i, 3), 'CC', 'L' || (:i / 600), "
        "mod(:i / 2, 300) + 1, :i, dateadd(:i minute to timestamp '2024-01-01 00:00:00')); "
        "i = i + 1; end end";
    // The indexes are made inactive before the insert and active after it, so each is built once
    // rather than updated a million times; their statistics are then recomputed. Each command runs
    // in its own committed transaction.
    const char *const comandos[] = {
        "alter index IX_RASTRO_SELO inactive", "alter index IX_RASTRO_LIVRO_FOLHA inactive",
        "alter index IX_RASTRO_DATA_HORA inactive", "alter index IX_RASTRO_USUARIO inactive", bloco.c_str(),
        "alter index IX_RASTRO_SELO active", "alter index IX_RASTRO_LIVRO_FOLHA active",
        "alter index IX_RASTRO_DATA_HORA active", "alter index IX_RASTRO_USUARIO active",
        "set statistics index IX_RASTRO_SELO", "set statistics index IX_RASTRO_LIVRO_FOLHA",
        "set statistics index IX_RASTRO_DATA_HORA", "set statistics index IX_RASTRO_USUARIO"};
    std::string falha;
    for (const char *sql : comandos) {
        isc_tr_handle tr = 0;
        isc_start_transaction(st, &tr, 1, &db, 0, nullptr);
        if (!Falhou(st))
            isc_dsql_execute_immediate(st, &db, &tr, 0, sql, SQL_DIALECT_V6, nullptr);
        if (Falhou(st)) {
            // The message is followed by the statement that failed.
            falha = Texto(st) + sql;
            ISC_STATUS_ARRAY s2;
            isc_rollback_transaction(s2, &tr);
            break;
        }
        isc_commit_transaction(st, &tr);
        if (Falhou(st)) {
            falha = Texto(st);
            break;
        }
    }
    isc_detach_database(st, &db);
    if (!falha.empty())
        return QString::fromStdString(falha);
    // Kept only once complete: an interrupted run leaves no half-filled database behind.
    return QFile::rename(novo, arquivo) ? QString() : QStringLiteral("could not rename ") + novo;
}

// Filled by main before the benchmarks run; index i of buscas matches index i of pisos.
std::vector<Busca> buscas;
std::vector<std::unique_ptr<PisoConsulta>> pisos;
// The first setup failure; while it is set, every benchmark skips with it.
std::string erroGeral;

void Consulta(benchmark::State &state, size_t i)
{
    if (!erroGeral.empty())
        return state.SkipWithError(erroGeral.c_str());
    const Busca &b = buscas[i];
    try {
        for (auto _ : state) {
            // r.atos holds at most Limite rows, so the one-day search expects 200 here while its
            // floor fetches 201.
            const ResultadoConsulta r = DM->ConsultaRastro(b.filtro, Limite);
            if (r.atos.size() != b.esperadas)
                return state.SkipWithError("the search found another number of rows");
            benchmark::DoNotOptimize(r);
        }
    } catch (const Erro &e) {
        state.SkipWithError(e.texto().toUtf8().constData());
    }
}

// Times only Executa on the statement prepared at start-up; the connection and prepare are not
// timed.
void Piso(benchmark::State &state, size_t i)
{
    if (!erroGeral.empty())
        return state.SkipWithError(erroGeral.c_str());
    PisoConsulta &p = *pisos[i];
    if (!p.Erro().empty())
        return state.SkipWithError(p.Erro().c_str());
    const Busca &b = buscas[i];
    // The floor fetches the extra row that tells "more matched" as the search does.
    const int esperadas = b.esperadas == Limite ? Limite + 1 : b.esperadas;
    for (auto _ : state) {
        if (p.Executa(b.valores) != esperadas)
            return state.SkipWithError(p.Erro().empty() ? "the floor found another number of rows" : p.Erro().c_str());
    }
}

}  // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir pasta;
    // The settings file is placed in a temporary folder so the data module reads and writes no
    // real one.
    DefineArquivoConfiguracao(pasta.filePath(QStringLiteral("Tavolin.ini")));
    const QString banco = QStringLiteral(PASTA_CACHE) + QStringLiteral("/rastro-1m.fdb");
    buscas = Buscas();
    const QString erro = Semeia(banco);
    if (!erro.isEmpty()) {
        erroGeral = erro.toStdString();
    } else {
        try {
            // The database path goes into the settings before the data module is built.
            TConf.DB = banco;
            DM = new TDM();
        } catch (const Erro &e) {
            erroGeral = e.texto().toStdString();
        }
    }
    RelatorioComPiso::Pares pares;
    for (size_t i = 0; i < buscas.size(); ++i) {
        // The floor runs the very statement the window's code builds.
        const std::string montado = MontaConsultaRastro(buscas[i].filtro, Limite).sql.toStdString();
        // A statement mismatch becomes the general error only when no earlier failure is stored,
        // so every benchmark skips with the first cause.
        if (erroGeral.empty() && montado != buscas[i].sql)
            erroGeral = "the floor's statement is not the search's: " + montado;
        // Built even after a failure; its own error surfaces through Erro() in Piso.
        pisos.push_back(std::make_unique<PisoConsulta>(banco.toStdString(), buscas[i].sql));
        const std::string nome = buscas[i].nome;
        // Each registration passes i to the function, so Consulta/x and Piso/x run the same
        // search.
        benchmark::RegisterBenchmark(("Consulta/" + nome).c_str(), Consulta, i);
        benchmark::RegisterBenchmark(("Piso/" + nome).c_str(), Piso, i);
        pares.push_back({"Consulta/" + nome, "Piso/" + nome});
    }
    const int resultado = ExecutaComPiso(argc, argv, pares,
                                         "1,000,000 RASTRO rows, embedded; at most 200 rows shown (201 fetched)");
    // The floors drop their statements and detach before the data module is deleted.
    pisos.clear();
    delete DM;
    DM = nullptr;
    return resultado;
}
