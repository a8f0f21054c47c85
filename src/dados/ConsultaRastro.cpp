#include "dados/ConsultaRastro.h"

#include "dados/ComandoFb.h"
#include "dados/uDM.h"
#include "plataforma/Erro.h"

#include <QSqlQuery>
#include <QStringList>

QString NormalizaSelo(const QString &selo)
{
    QString s;
    for (const QChar c : selo) {
        if (c != QLatin1Char(' ') && c != QLatin1Char('-') && c != QLatin1Char('|'))
            s += c.toUpper();
    }
    return s;
}

ComandoConsulta MontaConsultaRastro(const FiltroRastro &f, int limite)
{
    const QString selo = NormalizaSelo(f.selo);
    const QString livro = f.livro.trimmed(), folha = f.folha.trimmed(), usuario = f.usuario.trimmed();
    // A seal or a book finds few rows: they are looked up by their index and sorted. Otherwise
    // the rows are read in order from an index that already holds them newest first (the user's,
    // or the moment's) and the reading stops at the limit: a million rows cost no more than a few.
    // "+ 0" keeps the server from walking the moment's index in the first case.
    const bool poucos = !selo.isEmpty() || !livro.isEmpty();
    const QString momento = poucos ? QStringLiteral("R.DATA_HORA + 0") : QStringLiteral("R.DATA_HORA");

    // The values are compared as long texts: one longer than its column finds nothing instead
    // of being refused.
    ComandoConsulta c;
    c.valores << limite + 1;
    QStringList condicoes;
    if (!selo.isEmpty()) {
        condicoes << QStringLiteral("R.SELO starting with ") + ValorTexto();
        c.valores << selo.left(9);
        if (selo.size() > 9) {
            condicoes << QStringLiteral("R.ALEATORIO starting with ") + ValorTexto();
            c.valores << selo.mid(9);
        }
    }
    if (!livro.isEmpty()) {
        condicoes << QStringLiteral("R.LIVRO = ") + ValorTexto();
        c.valores << livro;
    }
    if (!folha.isEmpty()) {
        condicoes << QStringLiteral("R.FOLHA = ") + ValorTexto();
        c.valores << folha;
    }
    if (!usuario.isEmpty()) {
        condicoes << QStringLiteral("R.USUARIO = ") + ValorTexto();
        c.valores << usuario;
    }
    if (f.de.isValid()) {
        condicoes << momento + QStringLiteral(" >= ?");
        c.valores << f.de.startOfDay();
    }
    if (f.ate.isValid()) {
        condicoes << momento + QStringLiteral(" < ?");
        c.valores << f.ate.addDays(1).startOfDay();
    }
    QString ordem;
    if (poucos)
        ordem = QStringLiteral("R.DATA_HORA + 0 desc, R.ID + 0 desc");
    else if (!usuario.isEmpty())
        ordem = QStringLiteral("R.USUARIO desc, R.DATA_HORA desc, R.ID desc");  // one user: the same order
    else
        ordem = QStringLiteral("R.DATA_HORA desc, R.ID desc");

    auto coluna = [](const char *nome, int largura) {
        return QStringLiteral("cast(R.%1 as varchar(%2) character set win1252)").arg(QLatin1String(nome)).arg(largura);
    };
    c.sql = QStringLiteral("select first ? R.ID, %1, %2, %3, R.ATO, %4, %5, %6, R.TERMO, R.DATA_HORA from RASTRO R")
                .arg(coluna("SELO", 9), coluna("ALEATORIO", 3), coluna("USUARIO", 30), coluna("TP_CUSTAS", 2),
                     coluna("LIVRO", 10), coluna("FOLHA", 4));
    if (!condicoes.isEmpty())
        c.sql += QStringLiteral(" where ") + condicoes.join(QStringLiteral(" and "));
    c.sql += QStringLiteral(" order by ") + ordem;
    return c;
}

fb::Comando &TDM::ComandoConsultaRastro(fb::Transacao &tr, const QString &sql)
{
    std::unique_ptr<fb::Comando> &comando = m_consultas[sql];
    if (!comando || comando->Anexo() != tr.Anexo())
        comando = std::make_unique<fb::Comando>(tr, sql);
    return *comando;
}

ResultadoConsulta TDM::ConsultaRastro(const FiltroRastro &filtro, int limite)
{
    const ComandoConsulta c = MontaConsultaRastro(filtro, limite);
    ResultadoConsulta r;
    for (int tentativa = 0;; ++tentativa) {
        try {
            fb::Transacao tr(Anexo(), true);
            const QList<QVariantList> linhas = ComandoConsultaRastro(tr, c.sql).Consulta(tr, c.valores, limite + 1);
            tr.Confirma();
            r.haMais = linhas.size() > limite;
            r.atos.reserve(qMin<qsizetype>(linhas.size(), limite));
            for (qsizetype i = 0; i < linhas.size() && i < limite; ++i) {
                const QVariantList &l = linhas.at(i);
                AtoRegistrado a;
                a.id = l.value(0).toLongLong();
                a.selo = l.value(1).toString();
                a.aleatorio = l.value(2).toString();
                a.usuario = l.value(3).toString();
                a.ato = l.value(4).isNull() ? -1 : l.value(4).toInt();
                a.custas = l.value(5).toString();
                a.livro = l.value(6).toString();
                a.folha = l.value(7).toString();
                a.termo = l.value(8).toLongLong();
                a.dataHora = l.value(9).toDateTime();
                r.atos.append(a);
            }
            return r;
        } catch (const fb::Falha &f) {
            // A lost connection is reopened once, as every other statement does.
            if (tentativa > 0 || !f.conexaoPerdida || !(Conectado() || m_perdida))
                throw Erro(TextoErroBanco(f.texto, c.valores, false));
            Reconecta();
        }
    }
}

QString TDM::PlanoConsultaRastro(const FiltroRastro &filtro, int limite)
{
    const ComandoConsulta c = MontaConsultaRastro(filtro, limite);
    try {
        fb::Transacao tr(Anexo(), true);
        return ComandoConsultaRastro(tr, c.sql).Plano();
    } catch (const fb::Falha &f) {
        throw Erro(TextoErroBanco(f.texto));
    }
}

QStringList NomesUsuarios()
{
    if (!DM)
        throw Erro(QStringLiteral("Sem conexão com o banco de dados."));
    DM->OpenSQL(DM->SQL_Tmp, QStringLiteral("select distinct %1 from usuarios").arg(ColunaTexto(QStringLiteral("NOME"), 30)));
    QStringList nomes;
    while (DM->SQL_Tmp.next()) {
        const QString nome = DM->SQL_Tmp.value(0).toString().trimmed();
        if (!nome.isEmpty())
            nomes << nome;
    }
    DM->SQL_Tmp.finish();
    nomes.sort(Qt::CaseInsensitive);
    return nomes;
}
