#include "dados/uDM.h"

#include "config/Configuracao.h"
#include "plataforma/Erro.h"

#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlRecord>

TDM *DM = nullptr;

namespace {

int g_conexoes = 0;

// The wait cursor while a statement runs (only where there is a GUI).
class CursorEspera {
public:
    CursorEspera() : m_ativo(qobject_cast<QGuiApplication *>(QCoreApplication::instance()) != nullptr)
    {
        if (m_ativo)
            QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    }
    ~CursorEspera()
    {
        if (m_ativo)
            QGuiApplication::restoreOverrideCursor();
    }
    CursorEspera(const CursorEspera &) = delete;
    CursorEspera &operator=(const CursorEspera &) = delete;

private:
    bool m_ativo;
};

// The value of the first "Name=value" line whose name matches, without regard to case.
QString ValorParametro(const QStringList &params, const QString &nome)
{
    const QString prefixo = nome.toUpper() + QLatin1Char('=');
    for (const QString &linha : params) {
        if (linha.toUpper().startsWith(prefixo))
            return linha.mid(prefixo.size());
    }
    return {};
}

// The characters that Windows-1252 holds above the ASCII range besides U+00A0..U+00FF.
bool EmWin1252(char32_t c)
{
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return true;
    switch (c) {
    case 0x20AC: case 0x201A: case 0x0192: case 0x201E: case 0x2026: case 0x2020: case 0x2021:
    case 0x02C6: case 0x2030: case 0x0160: case 0x2039: case 0x0152: case 0x017D: case 0x2018:
    case 0x2019: case 0x201C: case 0x201D: case 0x2022: case 0x2013: case 0x2014: case 0x02DC:
    case 0x2122: case 0x0161: case 0x203A: case 0x0153: case 0x017E: case 0x0178:
        return true;
    default:
        return false;
    }
}

}  // namespace

QString CaractereForaWin1252(const QString &texto)
{
    for (char32_t c : texto.toUcs4()) {
        if (!EmWin1252(c))
            return QString::fromUcs4(&c, 1);
    }
    return {};
}

QString TextoErroBanco(const QString &textoBanco, const QVariantList &valores)
{
    // Qt gives no text for a statement on a closed connection.
    if (textoBanco.trimmed().isEmpty())
        return QStringLiteral("Sem conexão com o banco de dados.");
    // The server refuses a text it cannot convert to the database's WIN1252 with a message
    // about transliteration, which says nothing to the clerk.
    if (!textoBanco.contains(QLatin1String("transliterat"), Qt::CaseInsensitive))
        return textoBanco;
    for (const QVariant &v : valores) {
        if (v.typeId() != QMetaType::QString)
            continue;
        const QString c = CaractereForaWin1252(v.toString());
        if (!c.isEmpty())
            return QStringLiteral("O caractere \"%1\" não pode ser usado: o banco de dados só aceita as "
                                  "letras e sinais do Windows-1252. Troque-o e tente de novo.")
                .arg(c);
    }
    return QStringLiteral("O texto contém um caractere que não pode ser usado: o banco de dados só aceita "
                          "as letras e sinais do Windows-1252. Troque-o e tente de novo.");
}

TDM::TDM(QObject *parent) : QObject(parent)
{
    m_nomeConexao = QStringLiteral("Tavolin-%1").arg(++g_conexoes);
    m_db = QSqlDatabase::addDatabase(QStringLiteral("QIBASE"), m_nomeConexao);

    // The account is the workstation's setting, never a value of the program.
    Params << QStringLiteral("User_Name=") + LeValorConfiguracao(QStringLiteral("DB"), QStringLiteral("User_Name"), QString())
           << QStringLiteral("Password=") + LeValorConfiguracao(QStringLiteral("DB"), QStringLiteral("Password"), QString())
           << QStringLiteral("Database=Tavolin.fdb")
           << QStringLiteral("DriverID=IB")
           << QStringLiteral("CharacterSet=WIN1252")
           << QStringLiteral("VendorLib=libfbclient.so.2");
    try {
        if (!m_db.isValid())
            throw Erro(QStringLiteral("O driver QIBASE do Qt (Firebird) não está instalado."));
        Conecta();
        OpenSQL(SQL_Usuarios, QStringLiteral("select * from usuarios"));
    } catch (...) {
        Desconecta();
        m_db = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_nomeConexao);
        throw;
    }
}

TDM::~TDM()
{
    if (DM == this)
        DM = nullptr;
    Desconecta();
    m_db = QSqlDatabase();
    QSqlDatabase::removeDatabase(m_nomeConexao);
}

QSqlDatabase &TDM::db() { return m_db; }

void TDM::DBBeforeConnect()
{
    const QString linha = QStringLiteral("Database=") + TConf.DB;
    for (QString &p : Params) {
        if (p.toUpper().startsWith(QLatin1String("DATABASE="))) {
            p = linha;
            return;
        }
    }
    Params.append(linha);
}

void TDM::Conecta()
{
    DBBeforeConnect();
    Desconecta();
    m_db.setUserName(ValorParametro(Params, QStringLiteral("User_Name")));
    m_db.setPassword(ValorParametro(Params, QStringLiteral("Password")));
    // "host:path" reaches a server, a bare path the embedded engine; the client library decides.
    m_db.setDatabaseName(ValorParametro(Params, QStringLiteral("Database")));
    CursorEspera cursor;
    if (!m_db.open()) {
        const QString texto = m_db.lastError().text();
        throw Erro(texto.trimmed().isEmpty() ? QStringLiteral("Não foi possível conectar ao banco de dados.") : texto);
    }
}

void TDM::Desconecta()
{
    SQL_Tmp = QSqlQuery();
    SQL_Atos = QSqlQuery();
    SQL_Usuarios = QSqlQuery();
    SQL_Rastro = QSqlQuery();
    if (m_db.isValid())
        m_db.close();
}

bool TDM::Conectado() const { return m_db.isValid() && m_db.isOpen(); }

TDM::Ultimo *TDM::UltimoDe(QSqlQuery &query)
{
    if (&query == &SQL_Tmp)
        return &m_ultimo[0];
    if (&query == &SQL_Atos)
        return &m_ultimo[1];
    if (&query == &SQL_Usuarios)
        return &m_ultimo[2];
    if (&query == &SQL_Rastro)
        return &m_ultimo[3];
    return nullptr;
}

QSqlQuery &TDM::Consulta(QSqlQuery &query)
{
    // A fresh query object each time: a result made before a reconnect keeps the old handle.
    query = QSqlQuery(m_db);
    return query;
}

void TDM::OpenSQL(QSqlQuery &query, const QString &sql, const QVariantList &valores)
{
    query.finish();
    if (Ultimo *u = UltimoDe(query))
        *u = {sql, valores};
    CursorEspera cursor;
    Consulta(query);
    if (!query.prepare(sql)) {
        const QString texto = query.lastError().text();
        query = QSqlQuery();
        throw Erro(TextoErroBanco(texto, valores));
    }
    for (const QVariant &v : valores)
        query.addBindValue(v);
    if (!query.exec()) {
        const QString texto = query.lastError().text();
        query = QSqlQuery();
        throw Erro(TextoErroBanco(texto, valores));
    }
}

void TDM::Reabre(QSqlQuery &query)
{
    Ultimo *u = UltimoDe(query);
    if (!u || u->sql.isEmpty())
        throw Erro(QStringLiteral("A consulta não tem comando para reabrir."));
    const Ultimo copia = *u;
    OpenSQL(query, copia.sql, copia.valores);
}

int TDM::ExecSQL(const QString &sql, const QVariantList &valores)
{
    SQL_Tmp.finish();
    CursorEspera cursor;
    Consulta(SQL_Tmp);
    // Without a transaction of our own the driver commits each statement once it has run.
    if (!SQL_Tmp.prepare(sql)) {
        const QString texto = SQL_Tmp.lastError().text();
        SQL_Tmp = QSqlQuery();
        throw Erro(TextoErroBanco(texto, valores));
    }
    for (const QVariant &v : valores)
        SQL_Tmp.addBindValue(v);
    if (!SQL_Tmp.exec()) {
        const QString texto = SQL_Tmp.lastError().text();
        SQL_Tmp = QSqlQuery();
        throw Erro(TextoErroBanco(texto, valores));
    }
    const int linhas = SQL_Tmp.numRowsAffected();
    SQL_Tmp.finish();
    return linhas;
}

qint64 TDM::LeGerador(const QString &GenName, int incremento)
{
    // A generator's name cannot be a bound parameter; only a plain identifier goes into the text.
    static const QRegularExpression identificador(QStringLiteral("^[A-Za-z][A-Za-z0-9_$]{0,62}$"));
    if (!identificador.match(GenName).hasMatch() || !Conectado())
        return 0;
    try {
        OpenSQL(SQL_Tmp, QStringLiteral("select gen_id(%1, %2) as GenID from rdb$database").arg(GenName).arg(incremento));
        if (!SQL_Tmp.next()) {
            SQL_Tmp.finish();
            return 0;
        }
        bool ok = false;
        const qint64 bruto = SQL_Tmp.value(SQL_Tmp.record().indexOf(QStringLiteral("GenID"))).toLongLong(&ok);
        SQL_Tmp.finish();
        if (!ok)
            return 0;
        // The system handles generator values as 32-bit signed numbers.
        return static_cast<qint64>(static_cast<qint32>(bruto));
    } catch (const Erro &) {
        return 0;
    }
}

qint64 TDM::NextGenerator(const QString &GenName) { return LeGerador(GenName, 1); }

qint64 TDM::GetLastGenerator(const QString &GenName) { return LeGerador(GenName, 0); }
