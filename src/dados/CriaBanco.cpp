#include "dados/CriaBanco.h"

#include "plataforma/Erro.h"
#include "dados/SenhaHash.h"

#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <ibase.h>
#include <string>

namespace {

QString TextoStatus(const ISC_STATUS *status)
{
    QStringList linhas;
    const ISC_STATUS *p = status;
    char buffer[1024];
    while (fb_interpret(buffer, sizeof buffer, &p) > 0)
        linhas << QString::fromLocal8Bit(buffer);
    return linhas.join(QLatin1Char('\n'));
}

void Acrescenta(std::string &dpb, char item, const QByteArray &valor)
{
    dpb += item;
    dpb += static_cast<char>(valor.size());
    dpb.append(valor.constData(), static_cast<size_t>(valor.size()));
}

std::string Conta(const OpcoesCriaBanco &o)
{
    const QByteArray usuario = o.usuarioDb.toUtf8(), senha = o.senhaDb.toUtf8();
    if (usuario.size() > 255 || senha.size() > 255)
        throw Erro(QStringLiteral("Usuário ou senha do banco de dados longos demais."));
    std::string dpb(1, static_cast<char>(isc_dpb_version1));
    if (!usuario.isEmpty())
        Acrescenta(dpb, isc_dpb_user_name, usuario);
    if (!senha.isEmpty())
        Acrescenta(dpb, isc_dpb_password, senha);
    return dpb;
}

// Drops a database this command created but could not prepare, so that it can run again.
void ApagaBanco(const OpcoesCriaBanco &o)
{
    std::string dpb = Conta(o);
    const QByteArray caminho = o.banco.toLocal8Bit();
    ISC_STATUS_ARRAY status;
    isc_db_handle h = 0;
    if (isc_attach_database(status, 0, caminho.constData(), &h, static_cast<short>(dpb.size()), dpb.data()) == 0)
        isc_drop_database(status, &h);
}

// Creates the empty database file (a server's "host:path" or a local path) in WIN1252.
void CriaArquivo(const OpcoesCriaBanco &o)
{
    std::string dpb = Conta(o);
    Acrescenta(dpb, isc_dpb_set_db_charset, QByteArrayLiteral("WIN1252"));
    Acrescenta(dpb, isc_dpb_sql_dialect, QByteArray(1, 3));

    const QByteArray caminho = o.banco.toLocal8Bit();
    ISC_STATUS_ARRAY status;
    isc_db_handle h = 0;
    if (isc_create_database(status, 0, caminho.constData(), &h, static_cast<short>(dpb.size()), dpb.data(), 0)) {
        throw Erro(QStringLiteral("O banco de dados \"%1\" não pôde ser criado:\n%2").arg(o.banco, TextoStatus(status)));
    }
    isc_detach_database(status, &h);
}

// The local file of a database string, empty for a server's "host:path".
QString ArquivoLocal(const QString &banco)
{
    const int doisPontos = banco.indexOf(QLatin1Char(':'));
    if (doisPontos < 0)
        return banco;
#ifdef Q_OS_WIN
    if (doisPontos == 1)  // "C:\..." is a drive, not a host
        return banco;
#endif
    return {};
}

}  // namespace

QStringList ComandosScript(const QString &nome)
{
    QFile f(QStringLiteral(":/db/%1.sql").arg(nome));
    if (!f.open(QIODevice::ReadOnly))
        throw Erro(QStringLiteral("O script \"%1\" não está no programa.").arg(nome));
    const QString texto = QString::fromUtf8(f.readAll());
    // Split at ";" outside quoted text; "--" starts a comment up to the end of the line.
    QStringList comandos;
    QString atual;
    bool emTexto = false;
    for (qsizetype i = 0; i < texto.size(); ++i) {
        const QChar c = texto.at(i);
        if (!emTexto && c == QLatin1Char('-') && i + 1 < texto.size() && texto.at(i + 1) == QLatin1Char('-')) {
            while (i < texto.size() && texto.at(i) != QLatin1Char('\n'))
                ++i;
            atual += QLatin1Char('\n');
            continue;
        }
        if (c == QLatin1Char('\''))
            emTexto = !emTexto;
        if (c == QLatin1Char(';') && !emTexto) {
            if (!atual.trimmed().isEmpty())
                comandos << atual.trimmed();
            atual.clear();
            continue;
        }
        atual += c;
    }
    if (!atual.trimmed().isEmpty())
        comandos << atual.trimmed();
    return comandos;
}

void CriaBanco(const OpcoesCriaBanco &o)
{
    if (o.banco.trimmed().isEmpty())
        throw Erro(QStringLiteral("Informe o banco de dados a criar."));
    const QString local = ArquivoLocal(o.banco);
    if (!local.isEmpty() && QFileInfo::exists(local))
        throw Erro(QStringLiteral("O arquivo \"%1\" já existe; o banco de dados não foi criado.").arg(local));
    // The first user as the registry would take it: login and password in upper case, within
    // the registry's limits.
    QString login, senha;
    for (const QChar c : o.login)
        login += c.toUpper();
    for (const QChar c : o.senha)
        senha += c.toUpper();
    if (o.nome.size() > 30 || login.size() > 10 || senha.size() > 10)
        throw Erro(QStringLiteral("Nome (até 30 caracteres), login e senha (até 10) longos demais."));
    if (!login.isEmpty() && senha.isEmpty())
        throw Erro(QStringLiteral("Informe a senha do primeiro usuário."));
    // Read the scripts and hash the password before anything is created.
    const QStringList esquema = ComandosScript(QStringLiteral("schema"));
    const QStringList semente = ComandosScript(QStringLiteral("seed"));
    const QString hash = login.isEmpty() ? QString() : GeraHashSenha(senha);

    CriaArquivo(o);

    static int contador = 0;
    const QString conexao = QStringLiteral("CriaBanco-%1").arg(++contador);
    QString falha;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QIBASE"), conexao);
        db.setDatabaseName(o.banco);
        db.setUserName(o.usuarioDb);
        db.setPassword(o.senhaDb);
        if (!db.open()) {
            falha = db.lastError().text();
        } else {
            // Each statement commits by itself, so the tables exist for the seed that follows.
            for (const QString &sql : esquema + semente) {
                QSqlQuery q(db);
                if (!q.exec(sql)) {
                    falha = q.lastError().text() + QStringLiteral("\n") + sql;
                    break;
                }
            }
            if (falha.isEmpty() && !login.isEmpty()) {
                QSqlQuery q(db);
                qint64 id = 0;
                if (q.exec(QStringLiteral("select gen_id(GEN_RASTRO_ID, 1) from rdb$database")) && q.next())
                    id = q.value(0).toLongLong();
                q.finish();
                QSqlQuery ins(db);
                ins.prepare(QStringLiteral("insert into usuarios (ID, Nome, Login, Senha) values (?, ?, ?, ?)"));
                ins.addBindValue(id);
                ins.addBindValue(o.nome);
                ins.addBindValue(login);
                ins.addBindValue(hash);
                if (id == 0 || !ins.exec())
                    falha = ins.lastError().text();
            }
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(conexao);
    if (!falha.isEmpty()) {
        ApagaBanco(o);
        throw Erro(QStringLiteral("O banco de dados \"%1\" não pôde ser preparado:\n%2").arg(o.banco, falha));
    }
}
