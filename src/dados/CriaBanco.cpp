#include "dados/CriaBanco.h"

#include "dados/ComandoFb.h"
#include "dados/SenhaHash.h"
#include "plataforma/Erro.h"

#include <QFile>
#include <QFileInfo>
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

// The connection's parameters: the account and UTF-8 text (the scripts are UTF-8).
std::string Dpb(const OpcoesCriaBanco &o)
{
    std::string dpb = Conta(o);
    Acrescenta(dpb, isc_dpb_lc_ctype, QByteArrayLiteral("UTF8"));
    return dpb;
}

// An attachment of the client library, detached when it goes.
class Anexo {
public:
    isc_db_handle h = 0;
    Anexo() = default;
    Anexo(const Anexo &) = delete;
    Anexo &operator=(const Anexo &) = delete;
    ~Anexo()
    {
        if (h) {
            ISC_STATUS_ARRAY status;
            isc_detach_database(status, &h);
        }
    }
    // Drops the database (every transaction of ours has ended by then).
    bool Apaga()
    {
        ISC_STATUS_ARRAY status;
        isc_drop_database(status, &h);
        if (status[0] == 1 && status[1] != 0)
            return false;
        h = 0;
        return true;
    }
};

// Runs one statement in a transaction of its own and checks its commit: a statement of the
// schema is only done once committed (many of its checks run at commit).
QVariantList Executa(isc_db_handle h, const QString &sql, const QVariantList &valores = {})
{
    fb::Transacao tr(h);
    fb::Comando c(tr, sql);
    const QVariantList linha = c.Executa(tr, valores);
    tr.Confirma();
    return linha;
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
    const QStringList comandos = (o.esquema.isEmpty() ? ComandosScript(QStringLiteral("schema")) : o.esquema)
                                 + (o.semente.isEmpty() ? ComandosScript(QStringLiteral("seed")) : o.semente);
    const QString hash = login.isEmpty() ? QString() : GeraHashSenha(senha);

    std::string dpb = Dpb(o);
    Acrescenta(dpb, isc_dpb_set_db_charset, QByteArrayLiteral("WIN1252"));
    Acrescenta(dpb, isc_dpb_sql_dialect, QByteArray(1, 3));
    const QByteArray caminho = o.banco.toLocal8Bit();
    Anexo anexo;
    ISC_STATUS_ARRAY status;
    if (isc_create_database(status, 0, caminho.constData(), &anexo.h, static_cast<short>(dpb.size()), dpb.data(), 0))
        throw Erro(QStringLiteral("O banco de dados \"%1\" não pôde ser criado:\n%2").arg(o.banco, TextoStatus(status)));

    QString falha;
    try {
        for (const QString &sql : comandos) {
            try {
                Executa(anexo.h, sql);
            } catch (const fb::Falha &f) {
                throw fb::Falha{f.texto + QStringLiteral("\n") + sql, f.conexaoPerdida};
            }
        }
        if (!login.isEmpty())
            Executa(anexo.h,
                    QStringLiteral("insert into usuarios (ID, Nome, Login, Senha) values (gen_id(GEN_RASTRO_ID, 1), ?, ?, ?)"),
                    {o.nome, login, hash});
    } catch (const fb::Falha &f) {
        falha = f.texto;
    }
    if (falha.isEmpty())
        return;
    // Nothing half-made stays behind: the database goes, and a local file that the drop could
    // not remove is deleted.
    if (!anexo.Apaga() && !local.isEmpty()) {
        ISC_STATUS_ARRAY s2;
        isc_detach_database(s2, &anexo.h);
        anexo.h = 0;
        QFile::remove(local);
    }
    throw Erro(QStringLiteral("O banco de dados \"%1\" não pôde ser preparado:\n%2").arg(o.banco, falha));
}

namespace {

// What the program needs of a column of text: at least this many characters.
struct LarguraMinima {
    const char *tabela;
    const char *coluna;
    int largura;
};

// The indexes of the seal history's searches (as in db/schema.sql).
struct IndiceRastro {
    const char *nome;
    const char *definicao;
    const char *uso;
};

constexpr IndiceRastro IndicesRastro[] = {
    {"IX_RASTRO_SELO", "index IX_RASTRO_SELO on RASTRO (SELO)", "busca por selo"},
    {"IX_RASTRO_LIVRO_FOLHA", "index IX_RASTRO_LIVRO_FOLHA on RASTRO (LIVRO, FOLHA)", "busca por livro e folha"},
    {"IX_RASTRO_DATA_HORA", "descending index IX_RASTRO_DATA_HORA on RASTRO (DATA_HORA, ID)",
     "busca por data, mais recentes primeiro"},
    {"IX_RASTRO_USUARIO", "descending index IX_RASTRO_USUARIO on RASTRO (USUARIO, DATA_HORA, ID)", "busca por usuário"},
};

constexpr LarguraMinima Larguras[] = {
    {"USUARIOS", "NOME", 30}, {"USUARIOS", "LOGIN", 10}, {"USUARIOS", "SENHA", 128},
    {"RASTRO", "SELO", 9},    {"RASTRO", "ALEATORIO", 3}, {"RASTRO", "USUARIO", 30},
    {"RASTRO", "TP_CUSTAS", 2}, {"RASTRO", "LIVRO", 10}, {"RASTRO", "FOLHA", 4},
};

}  // namespace

QStringList AtualizaBanco(const OpcoesCriaBanco &o)
{
    if (o.banco.trimmed().isEmpty())
        throw Erro(QStringLiteral("Informe o banco de dados a atualizar."));
    std::string dpb = Dpb(o);
    const QByteArray caminho = o.banco.toLocal8Bit();
    Anexo anexo;
    ISC_STATUS_ARRAY status;
    if (isc_attach_database(status, 0, caminho.constData(), &anexo.h, static_cast<short>(dpb.size()), dpb.data()))
        throw Erro(QStringLiteral("O banco de dados \"%1\" não pôde ser aberto:\n%2").arg(o.banco, TextoStatus(status)));

    QStringList feitas;
    auto muda = [&](const QString &sql, const QString &descricao) {
        try {
            Executa(anexo.h, sql);
        } catch (const fb::Falha &f) {
            throw Erro(QStringLiteral("O banco de dados \"%1\" não pôde ser atualizado (%2):\n%3")
                           .arg(o.banco, descricao, f.texto));
        }
        feitas << descricao;
    };
    try {
        for (const LarguraMinima &l : Larguras) {
            const QString tabela = QString::fromLatin1(l.tabela), coluna = QString::fromLatin1(l.coluna);
            // Length, type and character set of the column (none when it does not exist).
            const QVariantList c = Executa(
                anexo.h,
                QStringLiteral("select f.rdb$character_length, f.rdb$field_type, trim(cs.rdb$character_set_name) "
                               "from rdb$relation_fields r join rdb$fields f on f.rdb$field_name = r.rdb$field_source "
                               "left join rdb$character_sets cs on cs.rdb$character_set_id = f.rdb$character_set_id "
                               "where r.rdb$relation_name = ? and r.rdb$field_name = ?"),
                {tabela, coluna});
            if (c.isEmpty() || c.value(0).isNull() || c.value(0).toInt() >= l.largura)
                continue;
            // Widened in its own character set: a database of character set NONE stays so.
            const QString conjunto = c.value(2).toString();
            muda(QStringLiteral("alter table %1 alter %2 type varchar(%3)%4")
                     .arg(tabela, coluna)
                     .arg(l.largura)
                     .arg(conjunto.isEmpty() ? QString() : QStringLiteral(" character set ") + conjunto),
                 QStringLiteral("%1.%2 passa de %3 para %4 caracteres").arg(tabela, coluna).arg(c.value(0).toInt()).arg(l.largura));
        }
        // The moment of the act, filled by the database.
        const QVariantList d = Executa(anexo.h,
                                       QStringLiteral("select count(*), sum(iif(r.rdb$default_source is null and f.rdb$default_source is null, 0, 1)) "
                                                      "from rdb$relation_fields r join rdb$fields f on f.rdb$field_name = r.rdb$field_source "
                                                      "where r.rdb$relation_name = 'RASTRO' and r.rdb$field_name = 'DATA_HORA'"));
        if (d.value(0).toInt() == 0)
            muda(QStringLiteral("alter table RASTRO add DATA_HORA timestamp default current_timestamp"),
                 QStringLiteral("RASTRO.DATA_HORA criada, com o momento do ato"));
        else if (d.value(1).toInt() == 0)
            muda(QStringLiteral("alter table RASTRO alter DATA_HORA set default current_timestamp"),
                 QStringLiteral("RASTRO.DATA_HORA passa a ter o momento do ato"));
        // The history's indexes, by name: one the office already has is left as it is.
        for (const IndiceRastro &i : IndicesRastro) {
            const QString nome = QString::fromLatin1(i.nome);
            const QVariantList existe =
                Executa(anexo.h, QStringLiteral("select count(*) from rdb$indices where rdb$index_name = ?"), {nome});
            if (existe.value(0).toInt() > 0)
                continue;
            muda(QStringLiteral("create ") + QString::fromLatin1(i.definicao),
                 QStringLiteral("RASTRO: índice %1 criado (%2)").arg(nome, QString::fromUtf8(i.uso)));
        }
    } catch (const fb::Falha &f) {
        throw Erro(QStringLiteral("O banco de dados \"%1\" não pôde ser lido:\n%2").arg(o.banco, f.texto));
    }
    return feitas;
}
