/*
 * Drives the Firebird C client directly, with none of the program's data code. The constructor
 * attaches with a parameter block of user, password and UTF8 character set, prepares the insert
 * inside a short transaction of its own, and keeps the attachment and statement handles. Insere
 * then binds fixed values and runs each insert in its own transaction ending in a commit. Falhou
 * turns a failed status vector into m_erro, which Pronto reads, so one failure in the constructor
 * makes every later Insere return false. RegistroSincronizado is separate: it writes and syncs one
 * 64-byte record in a plain file.
 */
#include "PisoFirebird.h"

#include <QByteArray>
#include <cstring>
#include <ibase.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// gen_id draws the number inside the statement itself, and "returning ID" hands it back through
// the output descriptor that Insere binds.
const char Insercao[] =
    "insert into RASTRO (ID, Selo, Aleatorio, Usuario, Ato, TP_Custas, Livro, Folha, Termo) "
    "values (gen_id(GEN_RASTRO_ID, 1), ?, ?, ?, ?, ?, ?, ?, ?) returning ID";

// Appends one parameter-block item: its tag, a single length byte, then the value's bytes.
void Acrescenta(std::string &dpb, char item, const QByteArray &v)
{
    dpb += item;
    dpb += static_cast<char>(v.size());
    dpb.append(v.constData(), static_cast<size_t>(v.size()));
}

// A varying text as the client takes it: two bytes of length, then the bytes.
struct Texto {
    std::vector<char> buf;
    explicit Texto(const QByteArray &s) : buf(2 + static_cast<size_t>(s.size()))
    {
        // The length is copied in host byte order into the first two bytes, which is how the
        // client reads a varying value from sqldata.
        const unsigned short n = static_cast<unsigned short>(s.size());
        std::memcpy(buf.data(), &n, 2);
        std::memcpy(buf.data() + 2, s.constData(), static_cast<size_t>(s.size()));
    }
};

}  // namespace

// The client marks failure with 1 in the first slot and a nonzero code in the second. Only then is
// m_erro rebuilt, and a nonempty m_erro is what Pronto and Erro report.
bool PisoFirebird::Falhou(const long *status)
{
    if (!(status[0] == 1 && status[1] != 0))
        return false;
    char b[512];
    const ISC_STATUS *p = status;
    m_erro.clear();
    // fb_interpret moves p past each message it renders and returns 0 after the last one, so the
    // messages are joined with spaces.
    while (fb_interpret(b, sizeof b, &p) > 0)
        m_erro += QString::fromUtf8(b) + QLatin1Char(' ');
    return true;
}

PisoFirebird::PisoFirebird(const QString &banco, const QString &usuario, const QString &senha)
{
    // A parameter block must start with its version byte. User and password are added only when
    // given.
    std::string dpb(1, static_cast<char>(isc_dpb_version1));
    if (!usuario.isEmpty())
        Acrescenta(dpb, isc_dpb_user_name, usuario.toUtf8());
    if (!senha.isEmpty())
        Acrescenta(dpb, isc_dpb_password, senha.toUtf8());
    Acrescenta(dpb, isc_dpb_lc_ctype, QByteArrayLiteral("UTF8"));
    const QByteArray caminho = banco.toLocal8Bit();
    ISC_STATUS_ARRAY st;
    // The comma operator runs the attach first and then tests its status. If it fails, m_db stays
    // 0, so the destructor skips the detach.
    if (isc_attach_database(st, 0, caminho.constData(), &m_db, static_cast<short>(dpb.size()), dpb.data()), Falhou(st))
        return;
    isc_tr_handle tr = 0;
    isc_start_transaction(st, &tr, 1, &m_db, 0, nullptr);
    if (Falhou(st))
        return;
    isc_dsql_allocate_statement(st, &m_db, &m_stmt);
    if (!Falhou(st))
        isc_dsql_prepare(st, &tr, &m_stmt, 0, Insercao, SQL_DIALECT_V6, nullptr);
    // The prepare's result is kept before the commit reuses st. That way a prepare error is not
    // overwritten, and the commit still ends the transaction either way.
    const bool falhou = Falhou(st);
    isc_commit_transaction(st, &tr);
    if (!falhou)
        Falhou(st);
}

// DSQL_drop releases the statement handle. Each handle is released only if it was obtained.
PisoFirebird::~PisoFirebird()
{
    ISC_STATUS_ARRAY st;
    if (m_stmt)
        isc_dsql_free_statement(st, &m_stmt, DSQL_drop);
    if (m_db)
        isc_detach_database(st, &m_db);
}

bool PisoFirebird::Insere()
{
    if (!Pronto())
        return false;
    // The same fixed values go in on every call, so each call inserts one new row that differs
    // only in its drawn ID.
    Texto selo("XBCD12345"), aleatorio("ABC"), usuario("Bench"), custas("CC"), livro("12"), folha("034V");
    ISC_INT64 ato = 0, termo = 5;
    short ind[8] = {};
    alignas(XSQLDA) char mem[XSQLDA_LENGTH(8)] = {};
    auto *in = reinterpret_cast<XSQLDA *>(mem);
    in->version = SQLDA_VERSION1;
    in->sqln = in->sqld = 8;
    Texto *textos[] = {&selo, &aleatorio, &usuario, nullptr, &custas, &livro, &folha, nullptr};
    for (int i = 0; i < 8; ++i) {
        XSQLVAR &v = in->sqlvar[i];
        v.sqlind = &ind[i];
        if (textos[i]) {
            // The +1 marks the parameter as nullable, so the client reads sqlind. The zeroed ind
            // array says "not null". sqllen is the text's length without the two length bytes.
            v.sqltype = SQL_VARYING + 1;
            v.sqllen = static_cast<ISC_SHORT>(textos[i]->buf.size() - 2);
            v.sqldata = textos[i]->buf.data();
        } else {
            v.sqltype = SQL_INT64 + 1;
            v.sqllen = sizeof(ISC_INT64);
            // The two empty slots in textos are parameters 3 (Ato, bound to ato = 0) and 7 (Termo,
            // bound to termo = 5).
            v.sqldata = reinterpret_cast<char *>(i == 3 ? &ato : &termo);
        }
    }
    ISC_LONG id = 0;
    short indId = 0;
    alignas(XSQLDA) char memSaida[XSQLDA_LENGTH(1)] = {};
    auto *out = reinterpret_cast<XSQLDA *>(memSaida);
    out->version = SQLDA_VERSION1;
    out->sqln = out->sqld = 1;
    out->sqlvar[0].sqltype = SQL_LONG + 1;
    out->sqlvar[0].sqllen = sizeof id;
    out->sqlvar[0].sqldata = reinterpret_cast<char *>(&id);
    out->sqlvar[0].sqlind = &indId;

    ISC_STATUS_ARRAY st;
    isc_tr_handle tr = 0;
    isc_start_transaction(st, &tr, 1, &m_db, 0, nullptr);
    if (Falhou(st))
        return false;
    isc_dsql_execute2(st, &tr, &m_stmt, SQL_DIALECT_V6, in, out);
    if (Falhou(st)) {
        // A failed execute is rolled back so the transaction handle is not left open.
        isc_rollback_transaction(st, &tr);
        return false;
    }
    isc_commit_transaction(st, &tr);
    // The call succeeds only when the commit succeeds and the returned ID is positive.
    return !Falhou(st) && id > 0;
}

// Writes 64 'x' bytes at posicao. It is true only when all 64 bytes were written and fdatasync
// then succeeded.
bool RegistroSincronizado(int fd, long posicao)
{
    char registro[64];
    std::memset(registro, 'x', sizeof registro);
    return pwrite(fd, registro, sizeof registro, posicao) == static_cast<ssize_t>(sizeof registro) && fdatasync(fd) == 0;
}
