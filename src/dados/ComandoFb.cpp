/*
 * Wraps the Firebird client C API for one attachment taken from a Qt connection. Anexo extracts
 * the raw handle, Transacao starts and ends a transaction on it, and Comando prepares one
 * statement in that transaction and runs it with QVariant parameters. Comando's constructor sizes
 * the input and output descriptors from the server's description and points each output column at
 * a buffer of its own. Liga fills the input descriptor from the caller's values, and LinhaFb reads
 * the current output row. Errors from starting, preparing, executing, fetching and committing are
 * thrown as a Falha whose conexaoPerdida separates a dropped attachment from a refused statement.
 */
#include "dados/ComandoFb.h"

#include <QSqlDatabase>
#include <QSqlDriver>
#include <QDateTime>
#include <QStringList>
#include <QVariant>
#include <cstring>
#include <ctime>
#include <ibase.h>
#include <vector>

namespace fb {

namespace {

// The status codes that say the attachment is gone rather than the statement refused.
bool CodigoDeConexaoPerdida(ISC_STATUS codigo)
{
    switch (codigo) {
    case isc_network_error:
    case isc_net_read_err:
    case isc_net_write_err:
    case isc_lost_db_connection:
    case isc_conn_lost:
    case isc_shutdown:
    case isc_att_shutdown:
    case isc_bad_db_handle:
        return true;
    default:
        return false;
    }
}

// An error vector starts with 1 (isc_arg_gds) followed by a nonzero code; a vector of 1 and then 0
// means success.
bool Falhou(const ISC_STATUS *status) { return status[0] == 1 && status[1] != 0; }

Falha FalhaDe(const ISC_STATUS *status, unsigned int anexo)
{
    Falha f;
    QStringList linhas;
    const ISC_STATUS *p = status;
    char buffer[1024];
    // fb_interpret formats one message per call and advances p, so each message of the vector
    // becomes a line of its own.
    while (fb_interpret(buffer, sizeof buffer, &p) > 0)
        linhas << QString::fromUtf8(buffer);
    f.texto = linhas.join(QLatin1Char('\n'));
    // The vector is read as type/value entries. An isc_arg_cstring carries a length and a pointer,
    // so it skips two entries; every other type skips one.
    for (const ISC_STATUS *s = status; *s != isc_arg_end;) {
        const ISC_STATUS tipo = *s++;
        if (tipo == isc_arg_gds && CodigoDeConexaoPerdida(*s))
            f.conexaoPerdida = true;
        if (tipo == isc_arg_cstring)
            s += 2;
        else
            s += 1;
    }
    // Codes outside that list can still come from a dead attachment, so the attachment is probed
    // as well; an anexo of 0 always counts as lost.
    if (!f.conexaoPerdida && !AnexoVivo(anexo))
        f.conexaoPerdida = true;
    return f;
}

void Verifica(const ISC_STATUS *status, unsigned int anexo)
{
    if (Falhou(status))
        throw FalhaDe(status, anexo);
}

// Zeroed raw memory of the size XSQLDA_LENGTH gives for n variables, so sqlvar has n slots; it is
// freed with the matching operator delete in Apaga.
XSQLDA *NovoDescritor(int n)
{
    auto *da = static_cast<XSQLDA *>(::operator new(XSQLDA_LENGTH(n)));
    std::memset(da, 0, XSQLDA_LENGTH(n));
    da->version = SQLDA_VERSION1;
    da->sqln = static_cast<ISC_SHORT>(n);
    return da;
}

struct Apaga {
    void operator()(XSQLDA *da) const { ::operator delete(da); }
};
using Descritor = std::unique_ptr<XSQLDA, Apaga>;

// Process-wide flag set by PerdeRespostaDoProximoCommit and consumed by the next successful
// Confirma.
bool g_perdeResposta = false;

}  // namespace

// The next successful commit then throws a lost-connection Falha: the data is committed, but the
// caller sees the reply as lost.
void PerdeRespostaDoProximoCommit() { g_perdeResposta = true; }

unsigned int Anexo(const QSqlDatabase &db)
{
    // 0 stands for no attachment: an invalid or closed connection, no driver, or a handle whose
    // size differs from isc_db_handle.
    if (!db.isValid() || !db.isOpen() || !db.driver())
        return 0;
    const QVariant h = db.driver()->handle();
    if (!h.isValid() || h.metaType().sizeOf() != sizeof(isc_db_handle))
        return 0;
    isc_db_handle anexo = 0;
    // The handle's type is checked only by its size, so it is copied out of the variant's storage
    // byte by byte.
    std::memcpy(&anexo, h.constData(), sizeof anexo);
    return anexo;
}

bool AnexoVivo(unsigned int anexo)
{
    // Asks the server for the attachment id; any error counts as not alive.
    if (!anexo)
        return false;
    ISC_STATUS_ARRAY status;
    isc_db_handle h = anexo;
    const char itens[] = {isc_info_attachment_id, isc_info_end};
    char resposta[32];
    isc_database_info(status, &h, sizeof itens, itens, sizeof resposta, resposta);
    return !Falhou(status);
}

Transacao::Transacao(unsigned int anexo, bool soLeitura) : m_anexo(anexo)
{
    // Read committed, and a bounded wait for a row another transaction holds.
    static const char tpb[] = {isc_tpb_version3, isc_tpb_write,  isc_tpb_read_committed, isc_tpb_rec_version,
                               isc_tpb_wait,     isc_tpb_lock_timeout, 1, 10};
    // A read: it sees the committed rows and holds nothing back (the server counts such a
    // transaction as committed from its start).
    static const char tpbLeitura[] = {isc_tpb_version3, isc_tpb_read, isc_tpb_read_committed, isc_tpb_rec_version,
                                      isc_tpb_nowait};
    ISC_STATUS_ARRAY status;
    isc_db_handle h = anexo;
    // A missing attachment fails before any server call, reported as a lost connection.
    if (!anexo) {
        Falha f;
        f.conexaoPerdida = true;
        throw f;
    }
    if (soLeitura)
        isc_start_transaction(status, &m_tr, 1, &h, static_cast<unsigned short>(sizeof tpbLeitura), tpbLeitura);
    else
        isc_start_transaction(status, &m_tr, 1, &h, static_cast<unsigned short>(sizeof tpb), tpb);
    Verifica(status, anexo);
}

// Rolls back a transaction still open; after Confirma, m_tr is 0 and this does nothing.
Transacao::~Transacao() { Desfaz(); }

void Transacao::Confirma()
{
    ISC_STATUS_ARRAY status;
    isc_commit_transaction(status, &m_tr);
    if (Falhou(status)) {
        // The failure is described before the rollback, so the reported status is the commit's
        // own.
        const Falha f = FalhaDe(status, m_anexo);
        // A refused commit leaves the transaction open: end it, or its locks stay.
        Desfaz();
        m_tr = 0;
        throw f;
    }
    m_tr = 0;
    // Reached only after the commit took effect, so the data is written although a lost connection
    // is reported.
    if (g_perdeResposta) {
        g_perdeResposta = false;
        Falha f;
        f.texto = QStringLiteral("Error reading data from the connection.");
        f.conexaoPerdida = true;
        throw f;
    }
}

void Transacao::Desfaz()
{
    // Rollback errors are ignored; m_tr is cleared either way, so a second call or the destructor
    // does nothing.
    if (!m_tr)
        return;
    ISC_STATUS_ARRAY status;
    isc_rollback_transaction(status, &m_tr);
    m_tr = 0;
}

// The output descriptor's sqldata and sqlind point into bufSaida and indSaida, so these live as
// long as the Comando.
struct Comando::Dados {
    isc_stmt_handle stmt = 0;
    Descritor entrada;
    Descritor saida;
    std::vector<std::vector<char>> bufSaida;
    std::vector<short> indSaida;
};

Comando::Comando(Transacao &tr, const QString &sql) : d(new Dados), m_anexo(tr.Anexo())
{
    ISC_STATUS_ARRAY status;
    isc_db_handle h = m_anexo;
    isc_dsql_allocate_statement(status, &h, &d->stmt);
    Verifica(status, m_anexo);
    const QByteArray texto = sql.toUtf8();
    // Prepared with one slot first; prepare sets sqld to the real column count. Example: a query
    // of 5 columns sees sqld 5 > sqln 1, so the descriptor is reallocated for 5 and described
    // again.
    d->saida.reset(NovoDescritor(1));
    isc_dsql_prepare(status, tr.Handle(), &d->stmt, 0, texto.constData(), SQL_DIALECT_V6, d->saida.get());
    if (Falhou(status)) {
        const Falha f = FalhaDe(status, m_anexo);
        // A failed preparation frees the newly allocated statement before the Falha is thrown.
        isc_dsql_free_statement(status, &d->stmt, DSQL_drop);
        throw f;
    }
    if (d->saida->sqld > d->saida->sqln) {
        const int n = d->saida->sqld;
        d->saida.reset(NovoDescritor(n));
        isc_dsql_describe(status, &d->stmt, SQL_DIALECT_V6, d->saida.get());
        Verifica(status, m_anexo);
    }
    // Parameters are described the same way: one slot first, then again with sqld slots when there
    // are more.
    d->entrada.reset(NovoDescritor(1));
    isc_dsql_describe_bind(status, &d->stmt, SQL_DIALECT_V6, d->entrada.get());
    Verifica(status, m_anexo);
    if (d->entrada->sqld > d->entrada->sqln) {
        const int n = d->entrada->sqld;
        d->entrada.reset(NovoDescritor(n));
        isc_dsql_describe_bind(status, &d->stmt, SQL_DIALECT_V6, d->entrada.get());
        Verifica(status, m_anexo);
    }
    // Output buffers: every column as the server describes it.
    const int colunas = d->saida->sqld;
    d->bufSaida.resize(static_cast<size_t>(colunas));
    d->indSaida.assign(static_cast<size_t>(colunas), 0);
    for (int i = 0; i < colunas; ++i) {
        XSQLVAR &v = d->saida->sqlvar[i];
        // The low bit of sqltype is the nullable flag; it is masked off to get the type.
        const int tipo = v.sqltype & ~1;
        size_t tamanho = static_cast<size_t>(v.sqllen);
        // A varying column holds a 2-byte length before its bytes, and each buffer gets one extra
        // zero byte. Example: a varying column with sqllen 40 gets 43 bytes.
        if (tipo == SQL_VARYING)
            tamanho += 2;
        d->bufSaida[static_cast<size_t>(i)].assign(tamanho + 1, 0);
        v.sqldata = d->bufSaida[static_cast<size_t>(i)].data();
        v.sqlind = &d->indSaida[static_cast<size_t>(i)];
    }
    d->saida->sqln = static_cast<ISC_SHORT>(colunas);
}

Comando::~Comando()
{
    if (d->stmt) {
        ISC_STATUS_ARRAY status;
        isc_dsql_free_statement(status, &d->stmt, DSQL_drop);
    }
}

// The values' bytes, kept until the statement has run.
struct Comando::Valores {
    // Each parameter's sqldata and sqlind point into these vectors, so they must stay unchanged
    // until the execute call returns.
    std::vector<QByteArray> textos;
    std::vector<ISC_INT64> numeros;
    std::vector<ISC_TIMESTAMP> momentos;
    std::vector<short> indicadores;
};

bool Comando::Liga(Valores &guarda, const QVariantList &valores)
{
    XSQLDA *in = d->entrada.get();
    // The number of values must equal the statement's parameter count; otherwise the Falha is
    // thrown without conexaoPerdida.
    if (valores.size() != in->sqld) {
        Falha f;
        f.texto = QStringLiteral("O comando espera %1 valores e recebeu %2.").arg(in->sqld).arg(valores.size());
        throw f;
    }
    const size_t n = static_cast<size_t>(in->sqld);
    // Sized before the loop and never resized inside it, so the pointers taken into them stay
    // valid.
    guarda.textos.assign(n, QByteArray());
    guarda.numeros.assign(n, 0);
    guarda.momentos.assign(n, ISC_TIMESTAMP{});
    guarda.indicadores.assign(n, 0);
    for (int i = 0; i < in->sqld; ++i) {
        XSQLVAR &v = in->sqlvar[i];
        const QVariant &valor = valores.at(i);
        const size_t k = static_cast<size_t>(i);
        v.sqlind = &guarda.indicadores[k];
        const int tipoValor = valor.typeId();
        if (valor.isNull()) {
            // A null is sent as a nullable varying with indicator -1; the four zero bytes only
            // give sqldata somewhere to point.
            guarda.indicadores[k] = -1;
            guarda.textos[k] = QByteArray(4, '\0');
            v.sqltype = SQL_VARYING | 1;
            v.sqllen = 1;
            v.sqldata = guarda.textos[k].data();
        } else if (tipoValor == QMetaType::Int || tipoValor == QMetaType::UInt || tipoValor == QMetaType::LongLong
                   || tipoValor == QMetaType::ULongLong || tipoValor == QMetaType::Bool || tipoValor == QMetaType::Long
                   || tipoValor == QMetaType::Short) {
            // Each integer type and bool is sent as a 64-bit integer of scale 0, whatever type the
            // parameter was described with.
            guarda.numeros[k] = valor.toLongLong();
            v.sqltype = SQL_INT64 | 1;
            v.sqlscale = 0;
            v.sqllen = sizeof(ISC_INT64);
            v.sqldata = reinterpret_cast<ISC_SCHAR *>(&guarda.numeros[k]);
        } else if (tipoValor == QMetaType::QDate || tipoValor == QMetaType::QDateTime) {
            // A moment of the workstation's clock, as the database's CURRENT_TIMESTAMP writes it.
            const QDateTime m = tipoValor == QMetaType::QDate ? valor.toDate().startOfDay() : valor.toDateTime();
            const QDate dia = m.date();
            const QTime hora = m.time();
            struct tm partes {};
            partes.tm_year = dia.year() - 1900;
            partes.tm_mon = dia.month() - 1;
            partes.tm_mday = dia.day();
            partes.tm_hour = hora.hour();
            partes.tm_min = hora.minute();
            partes.tm_sec = hora.second();
            // isc_encode_timestamp takes whole seconds; the milliseconds are added afterwards in
            // ten-thousandths. Example: 12:00:00.250 adds 2500.
            isc_encode_timestamp(&partes, &guarda.momentos[k]);
            guarda.momentos[k].timestamp_time += static_cast<ISC_TIME>(hora.msec() * 10);
            v.sqltype = SQL_TIMESTAMP | 1;
            v.sqlscale = 0;
            v.sqllen = sizeof(ISC_TIMESTAMP);
            v.sqldata = reinterpret_cast<ISC_SCHAR *>(&guarda.momentos[k]);
        } else {
            // Text in the connection's character set (UTF-8); the server converts it to the
            // column's and refuses what does not fit.
            const QByteArray bytes = valor.toString().toUtf8();
            // The limit counts UTF-8 bytes, not characters; with the 2-byte length in front it
            // comes to 32767, the largest signed short.
            if (bytes.size() > 32765) {
                Falha f;
                f.texto = QStringLiteral("Texto longo demais.");
                throw f;
            }
            // A varying text: its length first, then the bytes (an empty text is a length of 0).
            const unsigned short tamanho = static_cast<unsigned short>(bytes.size());
            // The length is in the machine's byte order. Example: "ab" gives 02 00 'a' 'b' 00 on a
            // little-endian machine.
            guarda.textos[k] = QByteArray(reinterpret_cast<const char *>(&tamanho), 2) + bytes + QByteArray(1, '\0');
            v.sqltype = SQL_VARYING | 1;
            // sqllen stays at least 1 for an empty text, while the length prefix of 0 still says
            // how many bytes there are.
            v.sqllen = static_cast<ISC_SHORT>(qMax<qsizetype>(1, bytes.size()));
            v.sqldata = guarda.textos[k].data();
        }
    }
    // True only when the statement has parameters; only then do the callers pass the input
    // descriptor.
    return in->sqld > 0;
}

QVariantList Comando::LeLinha() const
{
    const XSQLDA *out = d->saida.get();
    QVariantList linha;
    linha.reserve(out->sqld);
    for (int i = 0; i < out->sqld; ++i) {
        const XSQLVAR &v = out->sqlvar[i];
        // A nullable column with a negative indicator gives an invalid QVariant.
        if ((v.sqltype & 1) && *v.sqlind < 0) {
            linha << QVariant();
            continue;
        }
        switch (v.sqltype & ~1) {
        case SQL_SHORT: {
            ISC_SHORT x;
            std::memcpy(&x, v.sqldata, sizeof x);
            linha << QVariant(qlonglong(x));
            break;
        }
        case SQL_LONG: {
            ISC_LONG x;
            std::memcpy(&x, v.sqldata, sizeof x);
            linha << QVariant(qlonglong(x));
            break;
        }
        case SQL_INT64: {
            ISC_INT64 x;
            std::memcpy(&x, v.sqldata, sizeof x);
            linha << QVariant(qlonglong(x));
            break;
        }
        // A fixed-width column yields all sqllen bytes, including any padding.
        case SQL_TEXT:
            linha << QVariant(QString::fromUtf8(v.sqldata, v.sqllen));
            break;
        case SQL_VARYING: {
            unsigned short n;
            std::memcpy(&n, v.sqldata, sizeof n);
            linha << QVariant(QString::fromUtf8(v.sqldata + 2, n));
            break;
        }
        case SQL_TIMESTAMP: {
            linha << QVariant(LinhaFb(d->saida.get()).Momento(i));
            break;
        }
        // Any other type, such as a float, a blob or a date without a time, comes back as an
        // invalid QVariant.
        default:
            linha << QVariant();
            break;
        }
    }
    return linha;
}

QVariantList Comando::Executa(Transacao &tr, const QVariantList &valores)
{
    Valores guarda;
    // The input descriptor is passed only when there are parameters, and the output descriptor
    // only when the statement returns columns.
    XSQLDA *in = Liga(guarda, valores) ? d->entrada.get() : nullptr;
    ISC_STATUS_ARRAY status;
    XSQLDA *out = d->saida->sqld > 0 ? d->saida.get() : nullptr;
    // isc_dsql_execute2 fills the output buffers with the statement's single row of output, which
    // LeLinha then converts.
    isc_dsql_execute2(status, tr.Handle(), &d->stmt, SQL_DIALECT_V6, in, out);
    Verifica(status, m_anexo);
    return out ? LeLinha() : QVariantList();
}

int Comando::Consulta(Transacao &tr, const QVariantList &valores, int maximo,
                      const std::function<void(const LinhaFb &)> &porLinha)
{
    Valores guarda;
    XSQLDA *in = Liga(guarda, valores) ? d->entrada.get() : nullptr;
    ISC_STATUS_ARRAY status;
    isc_dsql_execute(status, tr.Handle(), &d->stmt, SQL_DIALECT_V6, in);
    Verifica(status, m_anexo);
    // One LinhaFb over the output descriptor serves every row, and each fetch overwrites its
    // values, so porLinha must copy what it keeps.
    const LinhaFb linha(d->saida.get());
    int n = 0;
    bool falhou = false;
    Falha falha;
    // maximo caps the rows read, and 0 or less reads none; a fetch result of 100 is the cursor's
    // end and is not an error.
    while (n < maximo) {
        const ISC_STATUS r = isc_dsql_fetch(status, &d->stmt, SQL_DIALECT_V6, d->saida.get());
        if (r == 100)
            break;
        if (Falhou(status)) {
            falha = FalhaDe(status, m_anexo);
            falhou = true;
            break;
        }
        ++n;
        porLinha(linha);
    }
    ISC_STATUS_ARRAY fecha;
    // The cursor is closed, not dropped, after the loop and before a fetch failure is rethrown, so
    // the statement stays prepared for another run.
    isc_dsql_free_statement(fecha, &d->stmt, DSQL_close);
    if (falhou)
        throw falha;
    return n;
}

namespace {
const XSQLVAR &Coluna(const void *da, int i) { return static_cast<const XSQLDA *>(da)->sqlvar[i]; }
}  // namespace

bool LinhaFb::Nulo(int i) const
{
    const XSQLVAR &v = Coluna(m_da, i);
    // Only a nullable column can be null, and then its indicator is negative.
    return (v.sqltype & 1) && *v.sqlind < 0;
}

qint64 LinhaFb::Inteiro(int i) const
{
    // A null or a non-integer column both give 0, so a 0 alone does not tell them apart.
    if (Nulo(i))
        return 0;
    const XSQLVAR &v = Coluna(m_da, i);
    switch (v.sqltype & ~1) {
    case SQL_SHORT: {
        ISC_SHORT x;
        std::memcpy(&x, v.sqldata, sizeof x);
        return x;
    }
    case SQL_LONG: {
        ISC_LONG x;
        std::memcpy(&x, v.sqldata, sizeof x);
        return x;
    }
    case SQL_INT64: {
        ISC_INT64 x;
        std::memcpy(&x, v.sqldata, sizeof x);
        return x;
    }
    default:
        return 0;
    }
}

QString LinhaFb::Texto(int i) const
{
    // A null or a non-text column gives an empty string.
    if (Nulo(i))
        return {};
    const XSQLVAR &v = Coluna(m_da, i);
    switch (v.sqltype & ~1) {
    case SQL_TEXT:
        return QString::fromUtf8(v.sqldata, v.sqllen);
    case SQL_VARYING: {
        unsigned short n;
        std::memcpy(&n, v.sqldata, sizeof n);
        return QString::fromUtf8(v.sqldata + 2, n);
    }
    default:
        return {};
    }
}

QDateTime LinhaFb::Momento(int i) const
{
    const XSQLVAR &v = Coluna(m_da, i);
    if (Nulo(i) || (v.sqltype & ~1) != SQL_TIMESTAMP)
        return {};
    ISC_TIMESTAMP x;
    std::memcpy(&x, v.sqldata, sizeof x);
    // Days since 17/11/1858 and ten-thousandths of a second since midnight.
    const QDate dia = QDate(1858, 11, 17).addDays(x.timestamp_date);
    // Dividing by 10 gives milliseconds and drops the last digit. Example: 2500 becomes 250 ms.
    const int ms = static_cast<int>(x.timestamp_time / 10);
    // The value is returned as stored, marked with an offset of zero; no conversion to or from the
    // local zone is made.
    return QDateTime(dia, QTime::fromMSecsSinceStartOfDay(ms), Qt::OffsetFromUTC, 0);
}

QString Comando::Plano()
{
    const char itens[] = {isc_info_sql_get_plan};
    std::vector<char> resposta(4096);
    ISC_STATUS_ARRAY status;
    for (;;) {
        // The answer is an item byte, a 2-byte length and then the plan's text.
        isc_dsql_sql_info(status, &d->stmt, sizeof itens, itens, static_cast<short>(resposta.size()), resposta.data());
        Verifica(status, m_anexo);
        // A truncated answer retries with a buffer four times larger: 4096, then 16384, then
        // 65536, after which no retry is made.
        if (resposta[0] == isc_info_truncated && resposta.size() < 60000) {
            resposta.resize(resposta.size() * 4);
            continue;
        }
        break;
    }
    if (resposta[0] != isc_info_sql_get_plan)
        return {};
    // isc_vax_integer reads the length in the info buffer's little-endian order, whatever the
    // machine's order is.
    const int n = static_cast<int>(isc_vax_integer(resposta.data() + 1, 2));
    return QString::fromUtf8(resposta.data() + 3, n).trimmed();
}

int Comando::LinhasAfetadas()
{
    const char itens[] = {isc_info_sql_records};
    char resposta[64];
    ISC_STATUS_ARRAY status;
    isc_dsql_sql_info(status, &d->stmt, sizeof itens, itens, sizeof resposta, resposta);
    // A failed request or an unexpected first item gives 0 instead of throwing.
    if (Falhou(status) || resposta[0] != isc_info_sql_records)
        return 0;
    int total = 0;
    // Skips the item byte and its 2-byte length; after that, each entry is an item, a 2-byte
    // length and a value of that length.
    const char *p = resposta + 3;
    const char *fim = resposta + sizeof resposta;
    while (p < fim && *p != isc_info_end) {
        const char item = *p++;
        const short n = static_cast<short>(isc_vax_integer(p, 2));
        p += 2;
        const ISC_LONG valor = isc_vax_integer(p, n);
        p += n;
        // Only inserted, updated and deleted rows are summed, not selected ones. Example: an
        // update of 3 rows reports an update count of 3 and gives 3.
        if (item == isc_info_req_insert_count || item == isc_info_req_update_count || item == isc_info_req_delete_count)
            total += valor;
    }
    return total;
}

}  // namespace fb
