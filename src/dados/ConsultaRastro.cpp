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

namespace {

// Which fields a filter fills in: the statement depends on nothing else.
enum Campo { ComSelo = 1, ComCodigo = 2, ComLivro = 4, ComFolha = 8, ComUsuario = 16, ComDe = 32, ComAte = 64 };

QString ComandoDaForma(int forma)
{
    // A seal or a book finds few rows: they are looked up by their index and sorted. Otherwise
    // the rows are read in order from an index that already holds them newest first (the user's,
    // or the moment's) and the reading stops at the limit: a million rows cost no more than a few.
    // "+ 0" keeps the server from walking the moment's index in the first case. The values are
    // compared as long texts: one longer than its column finds nothing instead of being refused.
    const bool poucos = forma & (ComSelo | ComLivro);
    const QString momento = poucos ? QStringLiteral("R.DATA_HORA + 0") : QStringLiteral("R.DATA_HORA");
    QStringList condicoes;
    if (forma & ComSelo)
        condicoes << QStringLiteral("R.SELO starting with ") + ValorTexto();
    if (forma & ComCodigo)
        condicoes << QStringLiteral("R.ALEATORIO starting with ") + ValorTexto();
    if (forma & ComLivro)
        condicoes << QStringLiteral("R.LIVRO = ") + ValorTexto();
    if (forma & ComFolha)
        condicoes << QStringLiteral("R.FOLHA = ") + ValorTexto();
    if (forma & ComUsuario)
        condicoes << QStringLiteral("R.USUARIO = ") + ValorTexto();
    if (forma & ComDe)
        condicoes << momento + QStringLiteral(" >= ?");
    if (forma & ComAte)
        condicoes << momento + QStringLiteral(" < ?");
    QString ordem;
    if (poucos)
        ordem = QStringLiteral("R.DATA_HORA + 0 desc, R.ID + 0 desc");
    else if (forma & ComUsuario)
        ordem = QStringLiteral("R.USUARIO desc, R.DATA_HORA desc, R.ID desc");  // one user: the same order
    else
        ordem = QStringLiteral("R.DATA_HORA desc, R.ID desc");

    auto coluna = [](const char *nome, int largura) {
        return QStringLiteral("cast(R.%1 as varchar(%2) character set win1252)").arg(QLatin1String(nome)).arg(largura);
    };
    QString sql = QStringLiteral("select first ? R.ID, %1, %2, %3, R.ATO, %4, %5, %6, R.TERMO, R.DATA_HORA from RASTRO R")
                      .arg(coluna("SELO", 9), coluna("ALEATORIO", 3), coluna("USUARIO", 30), coluna("TP_CUSTAS", 2),
                           coluna("LIVRO", 10), coluna("FOLHA", 4));
    if (!condicoes.isEmpty())
        sql += QStringLiteral(" where ") + condicoes.join(QStringLiteral(" and "));
    return sql + QStringLiteral(" order by ") + ordem;
}

}  // namespace

ComandoConsulta MontaConsultaRastro(const FiltroRastro &f, int limite)
{
    const QString selo = NormalizaSelo(f.selo);
    const QString livro = f.livro.trimmed(), folha = f.folha.trimmed(), usuario = f.usuario.trimmed();
    ComandoConsulta c;
    c.valores.reserve(8);
    c.valores << limite + 1;
    int forma = 0;
    if (!selo.isEmpty()) {
        forma |= ComSelo;
        c.valores << selo.left(9);
        if (selo.size() > 9) {
            forma |= ComCodigo;
            c.valores << selo.mid(9);
        }
    }
    if (!livro.isEmpty()) {
        forma |= ComLivro;
        c.valores << livro;
    }
    if (!folha.isEmpty()) {
        forma |= ComFolha;
        c.valores << folha;
    }
    if (!usuario.isEmpty()) {
        forma |= ComUsuario;
        c.valores << usuario;
    }
    if (f.de.isValid()) {
        forma |= ComDe;
        c.valores << f.de.startOfDay();
    }
    if (f.ate.isValid()) {
        forma |= ComAte;
        c.valores << f.ate.addDays(1).startOfDay();
    }
    // Each form's text is made once (the searches run on the GUI thread only).
    static QString comandos[128];
    if (comandos[forma].isEmpty())
        comandos[forma] = ComandoDaForma(forma);
    c.sql = comandos[forma];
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
            r = {};
            r.atos.reserve(qMin(limite, 1000));
            const int lidas = ComandoConsultaRastro(tr, c.sql).Consulta(tr, c.valores, limite + 1, [&](const fb::LinhaFb &l) {
                if (r.atos.size() >= limite)
                    return;  // the extra row only tells that more matched
                AtoRegistrado &a = r.atos.emplace_back();
                a.id = l.Inteiro(0);
                a.selo = l.Texto(1);
                a.aleatorio = l.Texto(2);
                a.usuario = l.Texto(3);
                a.ato = l.Nulo(4) ? -1 : static_cast<int>(l.Inteiro(4));
                a.custas = l.Texto(5);
                a.livro = l.Texto(6);
                a.folha = l.Texto(7);
                a.termo = l.Inteiro(8);
                a.dataHora = l.Momento(9);
            });
            tr.Confirma();
            r.haMais = lidas > limite;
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
    TDM &dm = DMConectado();
    dm.OpenSQL(dm.SQL_Tmp, QStringLiteral("select distinct %1 from usuarios").arg(ColunaTexto(QStringLiteral("NOME"), 30)));
    QStringList nomes;
    while (dm.SQL_Tmp.next()) {
        const QString nome = dm.SQL_Tmp.value(0).toString().trimmed();
        if (!nome.isEmpty())
            nomes << nome;
    }
    dm.SQL_Tmp.finish();
    nomes.sort(Qt::CaseInsensitive);
    return nomes;
}
