#include "dados/uDM.h"

#include "config/Configuracao.h"
#include "dados/ComandoFb.h"
#include "plataforma/Erro.h"

#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlRecord>

TDM *DM = nullptr;

namespace {

QString TextoSemConexao()
{
    return QStringLiteral("Sem conexão com o banco de dados.");
}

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

TDM &DMConectado()
{
    if (!DM)
        throw Erro(TextoSemConexao());
    return *DM;
}

QString CaractereForaWin1252(const QString &texto)
{
    for (char32_t c : texto.toUcs4()) {
        if (!EmWin1252(c))
            return QString::fromUcs4(&c, 1);
    }
    return {};
}

QString ValorTexto(int largura)
{
    return QStringLiteral("cast(? as varchar(%1) character set win1252)").arg(largura);
}

QString ColunaTexto(const QString &coluna, int largura)
{
    return QStringLiteral("cast(%1 as varchar(%2) character set win1252) as %1").arg(coluna).arg(largura);
}

QString TextoErroBanco(const QString &textoBanco, const QVariantList &valores, bool podeRepetir)
{
    const QString conselho = podeRepetir ? QStringLiteral(" Troque-o e tente de novo.") : QString();
    // Qt gives no text for a statement on a closed connection.
    if (textoBanco.trimmed().isEmpty())
        return TextoSemConexao();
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
                                  "letras e sinais do Windows-1252.%2")
                .arg(c, conselho);
    }
    return QStringLiteral("O texto contém um caractere que não pode ser usado: o banco de dados só aceita "
                          "as letras e sinais do Windows-1252.")
           + conselho;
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
    Fecha();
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
    m_perdida = false;  // closed on purpose: no statement reopens it
    Fecha();
}

void TDM::Reconecta()
{
    // Until a reconnection succeeds, every statement tries once more.
    m_perdida = true;
    Conecta();
    m_perdida = false;
}

void TDM::Fecha()
{
    // The prepared act insert belongs to this connection.
    m_insereRastro.reset();
    m_consultas.clear();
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

unsigned int TDM::Anexo() const { return fb::Anexo(m_db); }

bool TDM::ConexaoCaiu()
{
    // A connection that no longer answers, or one lost earlier and not yet back; one that the
    // program closed stays closed.
    if (m_perdida)
        return true;
    return m_db.isValid() && m_db.isOpen() && !fb::AnexoVivo(Anexo());
}

void TDM::AbreConsulta(QSqlQuery &query, const QString &sql, const QVariantList &valores)
{
    Consulta(query);
    auto falha = [&](const QString &texto) {
        query = QSqlQuery();
        if (m_db.isOpen())
            m_db.rollback();
        throw Erro(TextoErroBanco(texto, valores));
    };
    // A transaction of our own, ended once every row is here: a read left open would hold the
    // oldest active transaction for the whole run.
    if (m_db.isOpen() && !m_db.transaction())
        falha(m_db.lastError().text());
    if (!query.prepare(sql))
        falha(query.lastError().text());
    for (const QVariant &v : valores)
        query.addBindValue(v);
    if (!query.exec())
        falha(query.lastError().text());
    if (query.isSelect() && query.last())
        query.seek(QSql::BeforeFirstRow);
    if (query.lastError().isValid())
        falha(query.lastError().text());
    m_db.rollback();  // a read changes nothing
}

void TDM::OpenSQL(QSqlQuery &query, const QString &sql, const QVariantList &valores)
{
    query.finish();
    if (Ultimo *u = UltimoDe(query))
        *u = {sql, valores};
    CursorEspera cursor;
    try {
        AbreConsulta(query, sql, valores);
    } catch (const Erro &) {
        if (!ConexaoCaiu())
            throw;
        Reconecta();  // raises the connection's own error when the server is still away
        AbreConsulta(query, sql, valores);
    }
}

void TDM::AbreUsuarios()
{
    // Read when the user registry first needs it rather than at start-up: the login window, the
    // first thing the clerk sees, does not show the list. A search that failed closed the list,
    // and would fail again: a closed list is read whole.
    if (SQL_Usuarios.isActive())
        return;
    OpenSQL(SQL_Usuarios, QStringLiteral("select ID, %1, %2 from usuarios")
                              .arg(ColunaTexto(QStringLiteral("NOME")), ColunaTexto(QStringLiteral("LOGIN"))));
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
    CursorEspera cursor;
    for (int tentativa = 0;; ++tentativa) {
        bool commitEnviado = false;
        try {
            fb::Transacao tr(Anexo());
            fb::Comando comando(tr, sql);
            comando.Executa(tr, valores);
            const int linhas = comando.LinhasAfetadas();
            commitEnviado = true;
            tr.Confirma();
            return linhas;
        } catch (const fb::Falha &f) {
            if (tentativa > 0 || !f.conexaoPerdida || !(m_db.isOpen() || m_perdida))
                throw Erro(TextoErroBanco(f.texto, valores));
            // Whether a commit whose answer was lost went through cannot be told here.
            if (commitEnviado) {
                try {
                    Reconecta();
                } catch (const Erro &) {
                }
                throw Erro(QStringLiteral("A conexão com o banco de dados caiu enquanto a alteração era gravada: "
                                          "confira na lista se ela foi feita."));
            }
            Reconecta();
        }
    }
}

bool TDM::ExisteRastro(qint64 id)
{
    fb::Transacao tr(Anexo());
    fb::Comando comando(tr, QStringLiteral("select count(*) from RASTRO where ID = ?"));
    const QVariantList linha = comando.Executa(tr, {id});
    tr.Confirma();
    return linha.value(0).toLongLong() > 0;
}

qint32 TDM::InsereRastro(const QVariantList &valores)
{
    static const QString insercao =
        QStringLiteral("insert into RASTRO (ID, Selo, Aleatorio, Usuario, Ato, TP_Custas, Livro, Folha, Termo) "
                       "values (gen_id(GEN_RASTRO_ID, 1), %1, %1, %1, ?, %1, %1, %1, ?) returning ID")
            .arg(ValorTexto());
    CursorEspera cursor;
    for (int tentativa = 0;; ++tentativa) {
        qint64 id = 0;
        bool commitEnviado = false;
        try {
            fb::Transacao tr(Anexo());
            if (!m_insereRastro || m_insereRastro->Anexo() != tr.Anexo())
                m_insereRastro = std::make_unique<fb::Comando>(tr, insercao);
            id = m_insereRastro->Executa(tr, valores).value(0).toLongLong();
            commitEnviado = true;
            tr.Confirma();
            return static_cast<qint32>(id);
        } catch (const fb::Falha &f) {
            if (tentativa > 0 || !f.conexaoPerdida || !(m_db.isOpen() || m_perdida))
                throw Erro(TextoErroBanco(f.texto, valores, false));
            Reconecta();
            // The commit went out and its answer was lost: the row may be there already, and
            // a second insert would record the act twice.
            try {
                if (commitEnviado && ExisteRastro(id))
                    return static_cast<qint32>(id);
            } catch (const fb::Falha &g) {
                throw Erro(TextoErroBanco(g.texto, valores, false));
            }
        }
    }
}

int TDM::LarguraColuna(const QString &tabela, const QString &coluna)
{
    OpenSQL(SQL_Tmp,
            QStringLiteral("select f.rdb$character_length from rdb$relation_fields r "
                           "join rdb$fields f on f.rdb$field_name = r.rdb$field_source "
                           "where r.rdb$relation_name = ? and r.rdb$field_name = ?"),
            {tabela.toUpper(), coluna.toUpper()});
    const int largura = SQL_Tmp.next() ? SQL_Tmp.value(0).toInt() : 0;
    SQL_Tmp.finish();
    return largura;
}

qint64 TDM::LeGerador(const QString &GenName, int incremento)
{
    // A generator's name cannot be a bound parameter; only a plain identifier goes into the text.
    static const QRegularExpression identificador(QStringLiteral("^[A-Za-z][A-Za-z0-9_$]{0,62}$"));
    if (!identificador.match(GenName).hasMatch() || !(Conectado() || m_perdida))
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
