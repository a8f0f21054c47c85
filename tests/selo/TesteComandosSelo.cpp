// The two seal commands and the act recording without the main window: a stand-in window, a
// fresh embedded database, the stand-in stock library loaded from a temporary workstation, and
// the questions answered through the message dialog's seam.
#include "apoio/BancoTeste.h"
#include "apoio/EstacaoTeste.h"
#include "apoio/RastroTeste.h"
#include "apoio/RespondeModal.h"
#include "dados/uDM.h"
#include "config/Configuracao.h"
#include "dados/uSenhas.h"
#include "estoque/PonteSelos.h"
#include "estoque/uCarregaDLL.h"
#include "estoque/uLigacaoSelos.h"
#include "estoque/uSelos.h"
#include "plataforma/Erro.h"
#include "selo/ComandosSelo.h"
#include "selo/texto/SeloTexto.h"
#include "ui/CaixaMensagem.h"
#include "ui/Diario.h"
#include "ui/uDispMsg.h"

#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QMimeData>
#include <QRegularExpression>
#include <QSysInfo>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QWindow>
#include <QtTest>

namespace {

// What the commands do to the main window, recorded.
class JanelaFalsa : public JanelaSelo {
public:
    // Chooses the delivery mode: true sends the seal to the clipboard, false sends it to the
    // printer with ImprimeSelo.
    bool clip = true;
    // When false, confereLogin refuses and counts the request in pedidosLogin.
    bool logado = true;
    int pedidosLogin = 0;
    // ato, descricao, cobranca, livro, folha and termo are the act data the commands read. These
    // defaults reach the row and the stock as book 12, page 034V, term 5, "Escritura" and charge
    // CC.
    int ato = 0;
    QString descricao = QStringLiteral("Escritura");
    int cobranca = 0;
    QString livro = QStringLiteral("12");
    QString folha = QStringLiteral("034V");
    QString termo = QStringLiteral("5");
    QList<bool> respostasImpressao;  // ImprimeSelo's results in order (false when none left)
    // Makes GeraImagemSelo throw Erro before recording anything, the path falhaDaImagem follows.
    bool falhaImagem = false;
    std::function<void(const QString &)> aoImprimir;  // runs when a stamp is printed

    // Starts true, so a call to escondeTraslado can be seen; a generated picture sets it back to
    // true.
    bool trasladoVisivel = true;
    QString textoTraslado;
    QStringList imagens;           // GeraImagemSelo's texts
    // Each ImprimeSelo call as (certificate layout, seal), in call order.
    QList<QPair<bool, QString>> impressoes;
    // Calls to the position handlers; every path checked expects exactly one call for the command
    // run.
    int livroClicks = 0;
    int certClicks = 0;

    bool usaAreaTransferencia() const override { return clip; }
    bool confereLogin() override
    {
        // Only refused checks are counted, so pedidosLogin says how often the command had to ask
        // for a login.
        if (!logado)
            ++pedidosLogin;
        return logado;
    }
    void escondeTraslado() override { trasladoVisivel = false; }
    void defineTextoTraslado(const QString &t) override { textoTraslado = t; }
    int atoSelecionado() const override { return ato; }
    QString descricaoAto() const override { return descricao; }
    int cobrancaSelecionada() const override { return cobranca; }
    QString textoLivro() const override { return livro; }
    QString textoFolha() const override { return folha; }
    QString textoTermo() const override { return termo; }
    void defineTextoTermo(const QString &t) override { termo = t; }
    void GeraImagemSelo(const QString &S) override
    {
        if (falhaImagem)
            throw Erro(QStringLiteral("Área de transferência ocupada"));
        imagens << S;
        trasladoVisivel = true;
    }
    bool ImprimeSelo(bool cert, const QString &selo) override
    {
        // Recorded before aoImprimir runs and before the answer is taken, so a print answered
        // false still counts as one attempt.
        impressoes.append({cert, selo});
        if (aoImprimir)
            aoImprimir(selo);
        return respostasImpressao.isEmpty() ? false : respostasImpressao.takeFirst();
    }
    void RG_LocalPrnLivroClick() override { ++livroClicks; }
    void RG_LocalPrnCertClick() override { ++certClicks; }
};


}  // namespace

// Runs SelaLivro, SelaCertidao and RegistraAto against JanelaFalsa and checks four outcomes: the
// questions captured by DispMsgTeste, the boxes captured by CaixaMensagemTeste, the RASTRO rows
// read from DM, and the stock's state listed by the workstation tool. init empties the stock and
// loads a fresh batch, so the first seal each test draws is its own.
class TesteComandosSelo : public QObject {
    Q_OBJECT

private:
    // Holds the workstation folders and the log file Tavolin.log.
    QTemporaryDir m_dir;
    // The stock's settings file, passed to the tool with --ini on every call.
    QString m_ini;
    // Counts batches, so each carregaLote uses a new prefix and never repeats a seal number.
    int m_lote = 0;

    // Returns the tool's exit status; when saida is given, it receives the tool's output.
    static int roda(const QStringList &args, QString *saida = nullptr) { return EstacaoTeste::RodaFerramenta(args, saida); }

    // The stock's line of a seal: number, code, state, then the state's data.
    QStringList linhaEstoque(const QString &numero)
    {
        QString saida;
        // The "lista" output has one seal per line, with fields separated by tabs.
        roda({QStringLiteral("--ini"), m_ini, QStringLiteral("lista")}, &saida);
        for (const QString &l : saida.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
            const QStringList campos = l.split(QLatin1Char('\t'));
            if (campos.value(0) == numero)
                return campos;
        }
        // A seal that is not listed gives an empty list, so every value(n) on it yields an empty
        // string and the comparison fails instead of crashing.
        return {};
    }

    // A few fresh seals for each test, so every test starts with a seal of its own first.
    void carregaLote(int quantidade = 3)
    {
        ++m_lote;
        // For the third batch of 3, the prefix is T003 and the range is T00300001-T00300003, nine
        // characters per number, the same as selo.left(9).
        const QString prefixo = QStringLiteral("T%1").arg(m_lote, 3, 10, QLatin1Char('0'));
        const QString faixa = QStringLiteral("%1%2-%1%3")
                                  .arg(prefixo, QStringLiteral("00001"), QStringLiteral("%1").arg(quantidade, 5, 10, QLatin1Char('0')));
        QCOMPARE(roda({QStringLiteral("--ini"), m_ini, QStringLiteral("carrega"), faixa}), 0);
    }

    // Draws every free seal, leaving the stock empty.
    void esvaziaEstoque()
    {
        for (;;) {
            // An empty result means no free seal is left, which ends the loop.
            const QString s = ObtemSelo(QStringLiteral("X"), QStringLiteral("TAVOLIN"), 0);
            if (s.isEmpty())
                break;
            // Each drawn seal is confirmed as used, so it cannot come back as free. s.left(9) is
            // the number and s.mid(10, 3) the three-character code after the separator at index 9.
            QVERIFY(ConfirmaUsoSelo(s.left(9), s.mid(10, 3), QStringLiteral("X"), 1, {}, {}, {}, {}, {}, 0, 0, {}));
        }
        // Drawing from the emptied stock raises the empty-stock box, which is cleared so the test
        // starts with no box recorded.
        CaixaMensagemTeste::Limpa();
    }

    QList<LinhaRastro> rastro() { return LeRastro(DM->db()); }

    QString diario() const { return m_dir.filePath(QStringLiteral("Tavolin.log")); }

    // The events of the log's lines, each line checked for its date, workstation and user.
    QStringList eventosDiario()
    {
        QFile f(diario());
        if (!f.open(QIODevice::ReadOnly))
            return {};
        // A line reads as date and time, workstation, user and event, separated by " | "; only the
        // event is kept.
        static const QRegularExpression forma(QStringLiteral("^\\d\\d/\\d\\d/\\d{4} \\d\\d:\\d\\d:\\d\\d \\| (.+?) \\| (.+?) \\| (.*)$"));
        QStringList eventos;
        for (const QString &l : QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
            const auto m = forma.match(l);
            // A line with the wrong form becomes a marker instead of being dropped, so the event
            // count in diarioDosSelos still changes and fails.
            if (!m.hasMatch() || m.captured(1) != QSysInfo::machineHostName() || m.captured(2) != UsuarioLogado) {
                qWarning("log line out of form: %s", qPrintable(l));
                eventos << QStringLiteral("<linha fora da forma>");
                continue;
            }
            eventos << m.captured(3);
        }
        return eventos;
    }

    // Answers the real questions one after the other: a letter presses the button whose answer
    // it is, 'F' closes the window as its frame's close box or Alt+F4 do. The texts seen are kept.
    static void respondeDeVerdade(const QString &acoes, QStringList *vistos)
    {
        // Recursion ends on an empty string, leaving no handler registered for later dialogs.
        if (acoes.isEmpty())
            return;
        RespondeModal::quandoAbrir(
            [acoes, vistos](QWidget *w) {
                auto *d = qobject_cast<TDisplayMsgFrm *>(w);
                vistos->append(d->MsgLbl->text());
                respondeDeVerdade(acoes.mid(1), vistos);  // the next question opens after this one
                const QChar a = acoes.at(0);
                if (a == QLatin1Char('F')) {
                    // Closing through the window handle presses no button, so the dialog's answer
                    // comes from its own close handling.
                    d->windowHandle()->close();
                    return;
                }
                // The first visible button whose caption maps to the letter is clicked. Hidden
                // buttons are skipped, and when none matches nothing is pressed.
                for (QPushButton *b : {d->BotaoSim, d->BotaoOk, d->BotaoNao})
                    if (!b->isHidden() && RespostaDaLegenda(b->text()) == a) {
                        b->click();
                        return;
                    }
            },
            QStringLiteral("TDisplayMsgFrm"));
    }

    // Loads the stand-in; built with PELA_PONTE, through the bridge program (the setting is read
    // only while loading, so the rest of the test keeps its settings file).
    void carregaBiblioteca()
    {
#ifdef PELA_PONTE
        // Points the settings at the workstation's Tavolin.ini and turns on the bridge with the
        // program path fixed at build time.
        DefineArquivoConfiguracao(m_dir.path() + QStringLiteral("/Tavolin.ini"));
        GravaValorConfiguracao(QStringLiteral("Selos"), QStringLiteral("Ponte"), QStringLiteral("Sim"));
        GravaValorConfiguracao(QStringLiteral("Selos"), QStringLiteral("ProgramaPonte"), QStringLiteral(NERIX_PONTE));
#endif
        CarregaDLLSelos(7, QString());
#ifdef PELA_PONTE
        DefineArquivoConfiguracao(QString());
        // The bridge must exist and report a positive process id, which shows the bridge program
        // was started.
        QVERIFY(Ligacao().Ponte && Ligacao().Ponte->Processo() > 0);
#endif
    }

    QString resumoEstoque()
    {
        QString saida;
        // The "resumo" output is compared before and after a command to show that the stock did
        // not change.
        roda({QStringLiteral("--ini"), m_ini, QStringLiteral("resumo")}, &saida);
        return saida;
    }

    QStringList textosPerguntas()
    {
        QStringList t;
        // The texts of the captured questions, in the order they were asked.
        for (const auto &p : DispMsgTeste::Perguntas())
            t << p.texto;
        return t;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // The embedded database must be connected before anything that records acts.
        QVERIFY2(BancoTeste::Conecta(), qPrintable(BancoTeste::UltimoErro()));
        // A workstation: the program in KYV/Tavolin, the library in KYV/DLLs.
        const EstacaoTeste::Pastas estacao = EstacaoTeste::Cria(m_dir.path());
        QVERIFY(estacao.valida());
        m_ini = estacao.iniEstoque;
        // A one-seal batch is loaded before the library, giving the stock content from the start.
        carregaLote(1);
        DefinePastaPrograma(estacao.programa);
        carregaBiblioteca();
        QVERIFY(BibliotecaSelosCarregada());
        // ESCREVENTE is the user the row and the stock line are later checked against.
        UsuarioLogado = QStringLiteral("ESCREVENTE");
        // From here on, questions and boxes go to the capturing seams instead of opening dialogs;
        // the log goes to the test folder.
        DispMsgTeste::Ativa();
        CaixaMensagemTeste::Ativa();
        Diario::DefineArquivo(diario());
    }

    void cleanupTestCase()
    {
        // The library is finished before DM is deleted, and DM is set to null so nothing later
        // uses the freed object.
        FinalizaSelos();
        DefinePastaPrograma(QString());
        Diario::DefineArquivo(QString());
        DispMsgTeste::Desativa();
        CaixaMensagemTeste::Desativa();
        delete DM;
        DM = nullptr;
    }

    // Handlers a test left unused would otherwise answer the next test's real dialogs.
    void cleanup() { RespondeModal::cancelaTodos(); }

    void init()
    {
        // The stock is emptied before the batch is loaded, so the next draw gives this test's
        // first seal. Both logs of captured messages are cleared after emptying, since emptying
        // records a box.
        esvaziaEstoque();
        carregaLote();
        DispMsgTeste::LimpaPerguntas();
        CaixaMensagemTeste::Limpa();
        // The comma expression reconnects only when a previous test left DM disconnected, then
        // checks the result.
        QVERIFY(DM->Conectado() || (DM->Conecta(), DM->Conectado()));
        // RASTRO is emptied and committed, so rastro() sees only this test's rows.
        QSqlQuery(DM->db()).exec(QStringLiteral("delete from RASTRO"));
        DM->db().commit();
        // "antes" on the clipboard shows whether a command wrote to it.
        QGuiApplication::clipboard()->setText(QStringLiteral("antes"));
        QFile::remove(diario());
    }

    // Book, clipboard, 'S' then "&Não": the seal text on the clipboard, the act recorded, the
    // seal used in the stock with the act's data.
    void livroAreaTransferenciaSemTraslado()
    {
        JanelaFalsa j;
        QString selo;
        // 'S' confirms the act; 'N' declines the traslado.
        DispMsgTeste::Enfileira(QStringLiteral("SN"));
        SelaLivro(j, selo);

        // Thirteen characters: a 9-character number, a separator, then the 3-character code.
        QCOMPARE(selo.size(), 13);
        const QString numero = selo.left(9);
        // The display form is the first 4 characters of the number, a dash, the remaining 5, a
        // space and the code.
        const QString exibicao = numero.left(4) + QLatin1Char('-') + numero.mid(4) + QLatin1Char(' ') + selo.mid(10, 3);
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("Selo Eletrônico Número: ") + exibicao);
        QVERIFY(!j.trasladoVisivel);
        QVERIFY(j.imagens.isEmpty());

        const auto perguntas = DispMsgTeste::Perguntas();
        QCOMPARE(perguntas.size(), 2);
        // Line breaks inside the question are "\n\r", line feed before carriage return.
        QCOMPARE(perguntas[0].texto, QStringLiteral("Este livro receberá o selo ") + exibicao
                                         + QStringLiteral(".\n\robs: Esse selo está na área de transferência. Pressione "
                                                          "Ctrl+V no seu editor, para colá-lo no seu documento.\n\r\n\rConfirma o ato?"));
        QCOMPARE(perguntas[0].titulo, QStringLiteral("Selo Eletrônico"));
        QCOMPARE(perguntas[0].tipo, 2);
        QVERIFY(!perguntas[0].erro);
        QCOMPARE(perguntas[1].texto, QStringLiteral("Joga o selo do traslado para a área de transfência?\r\rATENÇÃO: Só "
                                                    "responda sim após colar o selo do livro!"));
        QCOMPARE(perguntas[1].titulo, QStringLiteral("ATENÇÃO - Selo eletrônico"));

        const auto linhas = rastro();
        QCOMPARE(linhas.size(), 1);
        const LinhaRastro &l = linhas[0];
        QVERIFY(l.id > 0);
        QCOMPARE(l.selo, numero);
        QCOMPARE(l.aleatorio, selo.mid(10, 3));
        QCOMPARE(l.usuario, QStringLiteral("ESCREVENTE"));
        QCOMPARE(l.ato, 0);
        // cobranca 0 is stored as CC, the same mapping registraAto's rows show.
        QCOMPARE(l.custas, QStringLiteral("CC"));
        QCOMPARE(l.livro, QStringLiteral("12"));
        QCOMPARE(l.folha, QStringLiteral("034V"));
        QCOMPARE(l.termo, 5);

        // Stock fields: 2 state, 7 record id, 8 book, 9 page, 10 term, 11 act description, 12
        // charge, 13 user.
        const QStringList estoque = linhaEstoque(numero);
        QCOMPARE(estoque.value(2), QStringLiteral("usado"));
        QCOMPARE(estoque.value(7), QString::number(l.id));
        QCOMPARE(estoque.value(8), QStringLiteral("12"));
        QCOMPARE(estoque.value(9), QStringLiteral("034V"));
        QCOMPARE(estoque.value(10), QStringLiteral("5"));
        QCOMPARE(estoque.value(11), QStringLiteral("Escritura"));
        QCOMPARE(estoque.value(12), QStringLiteral("CC"));
        QCOMPARE(estoque.value(13), QStringLiteral("ESCREVENTE"));
        // A book command runs only the book position handler, once.
        QCOMPARE(j.livroClicks, 1);
        QCOMPARE(j.certClicks, 0);
    }

    // 'S' and 'S': the traslado picture replaces the text, "TRASLADO", one act.
    void livroAreaTransferenciaComTraslado()
    {
        JanelaFalsa j;
        QString selo;
        DispMsgTeste::Enfileira(QStringLiteral("SS"));
        SelaLivro(j, selo);
        // The second 'S' puts the picture in the clipboard: GeraImagemSelo receives the display
        // form, and the traslado label reads "TRASLADO".
        QCOMPARE(j.textoTraslado, QStringLiteral("TRASLADO"));
        QCOMPARE(j.imagens, QStringList{selo.left(4) + QLatin1Char('-') + selo.mid(4, 5) + QLatin1Char(' ') + selo.mid(10, 3)});
        QCOMPARE(rastro().size(), 1);
        QCOMPARE(linhaEstoque(selo.left(9)).value(2), QStringLiteral("usado"));
    }

    // Certificate, clipboard, 'S': the picture only, "CERTIDÃO", no note-free question.
    void certidaoAreaTransferencia()
    {
        JanelaFalsa j;
        QString selo;
        DispMsgTeste::Enfileira(QStringLiteral("S"));
        SelaCertidao(j, selo);
        QCOMPARE(j.textoTraslado, QStringLiteral("CERTIDÃO"));
        QCOMPARE(j.imagens.size(), 1);
        // In clipboard mode a certificate delivers only the picture, so the clipboard text is
        // still "antes".
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("antes"));
        // A certificate asks only the confirmation; there is no traslado question.
        QCOMPARE(DispMsgTeste::Perguntas().size(), 1);
        // The same clipboard note as the book's question, line feed before carriage return.
        QCOMPARE(DispMsgTeste::Perguntas()[0].texto,
                 QStringLiteral("Esta certidão receberá o selo ") + selo.left(4) + QLatin1Char('-') + selo.mid(4, 5)
                     + QLatin1Char(' ') + selo.mid(10, 3)
                     + QStringLiteral(".\n\robs: Esse selo está na área de transferência. Pressione Ctrl+V no seu editor, "
                                      "para colá-lo no seu documento.\n\r\n\rConfirma o ato?"));
        QCOMPARE(DispMsgTeste::Perguntas()[0].titulo, QStringLiteral("Selo Eletrônico"));
        QCOMPARE(rastro().size(), 1);
        QCOMPARE(linhaEstoque(selo.left(9)).value(2), QStringLiteral("usado"));
        QCOMPARE(j.certClicks, 1);
        QCOMPARE(j.livroClicks, 0);
    }

    // Printer delivery, accepted: book with and without traslado, certificate.
    void impressoraAceita_data()
    {
        QTest::addColumn<bool>("cert");
        QTest::addColumn<QString>("respostas");
        QTest::addColumn<int>("impressoes");
        // 'S' confirms, 'I' prints, 'S' declares the print correct, and the last letter answers
        // the traslado; a certificate has no fourth question.
        QTest::newRow("livro, traslado impresso") << false << QStringLiteral("SISS") << 2;
        QTest::newRow("livro, sem traslado") << false << QStringLiteral("SISN") << 1;
        QTest::newRow("certidão") << true << QStringLiteral("SIS") << 1;
    }
    void impressoraAceita()
    {
        QFETCH(bool, cert);
        QFETCH(QString, respostas);
        QFETCH(int, impressoes);
        JanelaFalsa j;
        j.clip = false;
        // Two successful prints cover the stamp and the traslado.
        j.respostasImpressao = {true, true};
        QString selo;
        DispMsgTeste::Enfileira(respostas);
        cert ? SelaCertidao(j, selo) : SelaLivro(j, selo);

        QCOMPARE(j.impressoes.size(), impressoes);
        // The stamp uses the command's own layout: false for a book, true for a certificate.
        QCOMPARE(j.impressoes[0], qMakePair(cert, selo));
        if (impressoes == 2)
            QCOMPARE(j.impressoes[1], qMakePair(true, selo));  // the traslado in the certificate's layout
        const QStringList t = textosPerguntas();
        // Exactly one question per queued answer, so no answer is left unused.
        QCOMPARE(t.size(), respostas.size());
        // No clipboard note in print mode.
        QVERIFY(t[0].endsWith(QStringLiteral(".\n\r\n\rConfirma o ato?")));
        QVERIFY(!t[0].contains(QStringLiteral("obs:")));
        // The print question has its own type, buttons and title, which differ from the
        // confirmation's.
        QCOMPARE(t[1], QStringLiteral("Ponha a folha na impressora, na posição correta.\r\rImprime o selo?"));
        QCOMPARE(DispMsgTeste::Perguntas()[1].tipo, 4);
        QCOMPARE(DispMsgTeste::Perguntas()[1].botoes, QStringLiteral("~I&Imprime~C&Cancela"));
        QCOMPARE(DispMsgTeste::Perguntas()[1].titulo, QStringLiteral("Selo eletrônico"));
        QCOMPARE(t[2], QStringLiteral("A impressão está correta?"));
        if (!cert)
            QCOMPARE(t[3], QStringLiteral("Imprime o Traslado?"));
        QCOMPARE(rastro().size(), 1);
        QCOMPARE(linhaEstoque(selo.left(9)).value(2), QStringLiteral("usado"));
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("antes"));
    }

    // Every refusal hands the seal back, records nothing, and the position handler still runs.
    void recusas_data()
    {
        QTest::addColumn<bool>("cert");
        QTest::addColumn<bool>("clip");
        QTest::addColumn<QString>("respostas");
        QTest::addColumn<bool>("imprime");
        QTest::addColumn<int>("perguntas");
        QTest::addColumn<int>("impressoes");
        // imprime is the single answer ImprimeSelo gives. In "SI" the print fails, so the third
        // question never comes; in "SIN" the print succeeds but is declared wrong.
        QTest::newRow("livro, área, Não") << false << true << QStringLiteral("N") << false << 1 << 0;
        QTest::newRow("certidão, área, Não") << true << true << QStringLiteral("N") << false << 1 << 0;
        QTest::newRow("livro, impressora, Não") << false << false << QStringLiteral("N") << false << 1 << 0;
        QTest::newRow("livro, Cancela") << false << false << QStringLiteral("SC") << false << 2 << 0;
        QTest::newRow("livro, não impresso") << false << false << QStringLiteral("SI") << false << 2 << 1;
        QTest::newRow("livro, impressão errada") << false << false << QStringLiteral("SIN") << true << 3 << 1;
        QTest::newRow("certidão, Cancela") << true << false << QStringLiteral("SC") << false << 2 << 0;
        QTest::newRow("certidão, não impressa") << true << false << QStringLiteral("SI") << false << 2 << 1;
        QTest::newRow("certidão, impressão errada") << true << false << QStringLiteral("SIN") << true << 3 << 1;
    }
    void recusas()
    {
        QFETCH(bool, cert);
        QFETCH(bool, clip);
        QFETCH(QString, respostas);
        QFETCH(bool, imprime);
        QFETCH(int, perguntas);
        QFETCH(int, impressoes);
        JanelaFalsa j;
        j.clip = clip;
        // A second print, if one were asked for, would get false from the emptied list.
        j.respostasImpressao = {imprime};
        QString selo;
        DispMsgTeste::Enfileira(respostas);
        cert ? SelaCertidao(j, selo) : SelaLivro(j, selo);

        QCOMPARE(DispMsgTeste::Perguntas().size(), perguntas);  // no traslado question after a wrong print
        QCOMPARE(j.impressoes.size(), impressoes);
        QVERIFY(j.imagens.isEmpty());
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("antes"));
        QVERIFY(rastro().isEmpty());
        // Every refusal leaves the seal as "devolvido" in the stock.
        QCOMPARE(linhaEstoque(selo.left(9)).value(2), QStringLiteral("devolvido"));
        QCOMPARE(cert ? j.certClicks : j.livroClicks, 1);
        QCOMPARE(cert ? j.livroClicks : j.certClicks, 0);
        // The handed-back seal is the next one drawn.
        QCOMPARE(ObtemSelo(QStringLiteral("X"), QStringLiteral("TAVOLIN"), 0), selo);
        // The seal just drawn is handed back again, so this check leaves no reservation.
        CancelaSelo(selo, QStringLiteral("X"));
    }

    // A question closed by the window manager (close box, Alt+F4, its menu) after an earlier
    // "Sim": the close answers as Escape would, so the seal goes back unless it already reached
    // the clerk (a book seal on the clipboard, a stamp printed and declared correct).
    void fechadaSemBotao_data()
    {
        QTest::addColumn<bool>("cert");
        QTest::addColumn<bool>("clip");
        QTest::addColumn<QString>("acoes");
        QTest::addColumn<QString>("estado");
        QTest::addColumn<int>("impressoes");
        // "usado" only where the seal had already reached the clerk before the close: the book's
        // text on the clipboard (SF) or a stamp declared correct (SISF). Every other close hands
        // it back.
        QTest::newRow("livro, área, confirmação") << false << true << "F" << "devolvido" << 0;
        QTest::newRow("livro, área, traslado") << false << true << "SF" << "usado" << 0;
        QTest::newRow("certidão, área, confirmação") << true << true << "F" << "devolvido" << 0;
        QTest::newRow("livro, impressora, confirmação") << false << false << "F" << "devolvido" << 0;
        QTest::newRow("livro, impressora, imprime") << false << false << "SF" << "devolvido" << 0;
        QTest::newRow("livro, impressora, correta") << false << false << "SIF" << "devolvido" << 1;
        QTest::newRow("livro, impressora, traslado") << false << false << "SISF" << "usado" << 1;
        QTest::newRow("certidão, impressora, imprime") << true << false << "SF" << "devolvido" << 0;
        QTest::newRow("certidão, impressora, correta") << true << false << "SIF" << "devolvido" << 1;
    }
    void fechadaSemBotao()
    {
        QFETCH(bool, cert);
        QFETCH(bool, clip);
        QFETCH(QString, acoes);
        QFETCH(QString, estado);
        QFETCH(int, impressoes);
        // With the seam off, real TDisplayMsgFrm dialogs open and respondeDeVerdade answers them.
        DispMsgTeste::Desativa();
        QStringList vistos;
        // The earlier seal, answered "Sim" (and "Não" to its traslado) on real dialogs.
        JanelaFalsa antes;
        QString primeiro;
        respondeDeVerdade(QStringLiteral("SN"), &vistos);
        SelaLivro(antes, primeiro);
        // The earlier seal ends on 'N', its traslado refusal.
        QCOMPARE(UltimaResposta(), QChar('N'));
        respondeDeVerdade(QStringLiteral("S"), &vistos);
        // This extra question leaves 'S' as the last answer, so a close that reused the last
        // answer would count as "Sim".
        QCOMPARE(DisplayMsg(QStringLiteral("Outra"), QStringLiteral("T"), 2, {}, false), QChar('S'));

        JanelaFalsa j;
        j.clip = clip;
        j.respostasImpressao = {true, true};
        QString selo;
        vistos.clear();
        respondeDeVerdade(acoes, &vistos);
        cert ? SelaCertidao(j, selo) : SelaLivro(j, selo);
        // Handlers for questions that never came (when the command stopped early) are removed
        // before the seam is turned back on.
        RespondeModal::cancelaTodos();
        DispMsgTeste::Ativa();

        QCOMPARE(vistos.size(), acoes.size());
        QCOMPARE(j.impressoes.size(), impressoes);
        QVERIFY(j.imagens.isEmpty());
        QCOMPARE(linhaEstoque(selo.left(9)).value(2), estado);
        // The earlier seal's row is always there; a used seal adds its own.
        QCOMPARE(rastro().size(), estado == QLatin1String("usado") ? 2 : 1);
        QCOMPARE(cert ? j.certClicks : j.livroClicks, 1);
    }

    // The clipboard question as the clerk sees it: every line inside the message area, the last
    // one ("Confirma o ato?") included, with no scroll bar to find it.
    void perguntaInteiraVisivel_data()
    {
        QTest::addColumn<bool>("cert");
        QTest::newRow("livro") << false;
        QTest::newRow("certidão") << true;
    }
    void perguntaInteiraVisivel()
    {
        QFETCH(bool, cert);
        DispMsgTeste::Desativa();
        // barra starts true, so a handler that never ran fails the check.
        bool barra = true;
        int altura = 0, area = 0;
        QString texto;
        RespondeModal::quandoAbrir(
            [&](QWidget *w) {
                auto *d = qobject_cast<TDisplayMsgFrm *>(w);
                barra = d->ScrollBox->verticalScrollBar()->isVisible();
                altura = d->MsgLbl->height();
                area = d->ScrollBox->viewport()->height();
                texto = d->MsgLbl->text();
                // "Não" hands the seal back, as the last check confirms.
                d->BotaoNao->click();
            },
            QStringLiteral("TDisplayMsgFrm"));
        JanelaFalsa j;
        QString selo;
        cert ? SelaCertidao(j, selo) : SelaLivro(j, selo);
        RespondeModal::cancelaTodos();
        DispMsgTeste::Ativa();
        QVERIFY(texto.endsWith(QStringLiteral("Confirma o ato?")));
        QVERIFY(!barra);
        // The label's full height must fit in the scroll area's viewport, so nothing is hidden
        // below it.
        QVERIFY2(altura <= area, qPrintable(QStringLiteral("%1 > %2").arg(altura).arg(area)));
        QCOMPARE(linhaEstoque(selo.left(9)).value(2), QStringLiteral("devolvido"));
    }

    // Nobody logged in (a logout whose login was cancelled): the command asks the window for the
    // login and draws nothing; no question, no row.
    void semLogin_data()
    {
        QTest::addColumn<bool>("cert");
        QTest::newRow("livro") << false;
        QTest::newRow("certidão") << true;
    }
    void semLogin()
    {
        QFETCH(bool, cert);
        JanelaFalsa j;
        j.logado = false;
        // "anterior" shows that a refused login leaves selo untouched.
        QString selo = QStringLiteral("anterior");
        const QString resumoAntes = resumoEstoque();
        cert ? SelaCertidao(j, selo) : SelaLivro(j, selo);
        QCOMPARE(j.pedidosLogin, 1);
        QCOMPARE(selo, QStringLiteral("anterior"));
        QVERIFY(DispMsgTeste::Perguntas().isEmpty());
        QCOMPARE(resumoEstoque(), resumoAntes);
        QVERIFY(rastro().isEmpty());
    }

    // Act fields the database cannot hold are refused before a seal is drawn.
    void camposRecusados_data()
    {
        QTest::addColumn<QString>("livro");
        QTest::addColumn<QString>("folha");
        QTest::addColumn<QString>("termo");
        QTest::addColumn<QString>("mensagem");
        // Limits traced from the rows: book up to 10 characters, page up to 4, term digits only up
        // to 9; a character the database cannot hold is named in the message.
        QTest::newRow("livro com letra grega") << QString::fromUtf8("12Μ") << "1" << "1"
                                              << QString::fromUtf8("O campo \"Livro\" tem o caractere \"Μ\", que o banco de "
                                                                   "dados não aceita.\rCorrija o campo antes de gerar o selo.");
        QTest::newRow("folha com emoji") << "12" << QString::fromUtf8("1😀") << "1"
                                         << QString::fromUtf8("O campo \"Fol\" tem o caractere \"😀\", que o banco de "
                                                              "dados não aceita.\rCorrija o campo antes de gerar o selo.");
        // Eleven characters, one over the book's limit of 10.
        QTest::newRow("livro longo") << "12345678901" << "1" << "1"
                                     << "O campo \"Livro\" tem mais de 10 caracteres.\rCorrija o campo antes de gerar o selo.";
        QTest::newRow("folha longa") << "1" << "12345" << "1"
                                     << "O campo \"Fol\" tem mais de 4 caracteres.\rCorrija o campo antes de gerar o selo.";
        QTest::newRow("termo com letra") << "1" << "1" << "12a"
                                         << "O campo \"Ato\" só aceita números.\rCorrija o campo antes de gerar o selo.";
        QTest::newRow("termo longo") << "1" << "1" << "1234567890"
                                     << "O campo \"Ato\" tem mais de 9 caracteres.\rCorrija o campo antes de gerar o selo.";
    }
    void camposRecusados()
    {
        QFETCH(QString, livro);
        QFETCH(QString, folha);
        QFETCH(QString, termo);
        QFETCH(QString, mensagem);
        JanelaFalsa j;
        j.livro = livro;
        j.folha = folha;
        j.termo = termo;
        // The summary before and after shows the refusal drew no seal.
        const QString resumoAntes = resumoEstoque();
        QString selo;
        SelaLivro(j, selo);
        const auto perguntas = DispMsgTeste::Perguntas();
        QCOMPARE(perguntas.size(), 1);
        QCOMPARE(perguntas[0].texto, mensagem);
        // Refusals come as type 1 with the error flag, the same as the library's absence.
        QCOMPARE(perguntas[0].tipo, 1);
        QVERIFY(perguntas[0].erro);
        QVERIFY(selo.isEmpty());
        QCOMPARE(resumoEstoque(), resumoAntes);
        QVERIFY(rastro().isEmpty());
    }

    // An empty stock: ObtemSelo's own warning, no question, no row.
    void estoqueVazio()
    {
        // init loaded a batch, so the stock is emptied again here.
        esvaziaEstoque();
        JanelaFalsa j;
        QString selo = QStringLiteral("anterior");
        SelaLivro(j, selo);
        QVERIFY(selo.isEmpty());
        QVERIFY(DispMsgTeste::Perguntas().isEmpty());
        const auto caixas = CaixaMensagemTeste::Registros();
        QCOMPARE(caixas.size(), 1);
        // The warning comes through CaixaMensagem, not DisplayMsg, so no question is captured.
        QCOMPARE(caixas[0].texto, QStringLiteral("Não existe nenhum selo eletrônico disponível no estoque!\r\nVerifique o estoque no Calvisto..."));
        QVERIFY(rastro().isEmpty());
        // The position handler runs even though no seal was drawn.
        QCOMPARE(j.livroClicks, 1);
    }

    // Without the library: the command says so with the error icon and stops.
    void bibliotecaAusente()
    {
        // The library is unloaded for this test only and loaded again at its end, so later tests
        // have it.
        FinalizaSelos();
        JanelaFalsa j;
        QString selo;
        SelaCertidao(j, selo);
        const auto perguntas = DispMsgTeste::Perguntas();
        QCOMPARE(perguntas.size(), 1);
        QCOMPARE(perguntas[0].texto, QStringLiteral("A biblioteca de selos não foi carregada. Não é possível gerar selos."));
        QCOMPARE(perguntas[0].tipo, 1);
        QVERIFY(perguntas[0].erro);
        // The message goes through DisplayMsg, so no box is recorded.
        QVERIFY(CaixaMensagemTeste::Registros().isEmpty());
        QVERIFY(rastro().isEmpty());
        QCOMPARE(j.certClicks, 1);  // the position handler runs all the same
        carregaBiblioteca();
        QVERIFY(BibliotecaSelosCarregada());
    }

    // The picture cannot reach the clipboard: reported; a certificate seal goes back to the stock,
    // a book seal (already on the clipboard as text) is recorded.
    void falhaDaImagem_data()
    {
        QTest::addColumn<bool>("cert");
        QTest::newRow("livro") << false;
        QTest::newRow("certidão") << true;
    }
    void falhaDaImagem()
    {
        QFETCH(bool, cert);
        JanelaFalsa j;
        j.falhaImagem = true;
        QString selo;
        // A certificate uses only the first answer; the book uses both, the second asking for the
        // traslado picture.
        DispMsgTeste::Enfileira(QStringLiteral("SS"));
        cert ? SelaCertidao(j, selo) : SelaLivro(j, selo);
        const auto caixas = CaixaMensagemTeste::Registros();
        QCOMPARE(caixas.size(), 1);
        QCOMPARE(caixas[0].texto, QStringLiteral("Área de transferência ocupada"));
        // A book seal already delivered as text is recorded despite the failed picture; a
        // certificate's only delivery was the picture, so its seal goes back.
        QCOMPARE(rastro().size(), cert ? 0 : 1);
        QCOMPARE(linhaEstoque(selo.left(9)).value(2), cert ? QStringLiteral("devolvido") : QStringLiteral("usado"));
        QCOMPARE(cert ? j.certClicks : j.livroClicks, 1);
    }

    // The log tells each seal's story: drawn, delivered (how), confirmed with its record number,
    // handed back (why), record failure, library failure; and the messages the clerk saw. An
    // expected event ending in "*" is a prefix; %1 is the seal's display form, %2 its row's ID.
    void diarioDosSelos_data()
    {
        QTest::addColumn<bool>("cert");
        QTest::addColumn<bool>("clip");
        QTest::addColumn<QString>("respostas");
        QTest::addColumn<QString>("preparo");
        QTest::addColumn<QStringList>("esperado");
        // Event templates shared by several rows: %1 is the display form and %2 the row id.
        const QString tirado = QStringLiteral("selo %1 tirado do estoque para livro");
        const QString confirmado = QStringLiteral("selo %1 confirmado, registro %2");
        QTest::newRow("confirmado, área de transferência")
            << false << true << "SN" << "" << QStringList{tirado, "selo %1 entregue na área de transferência (texto)", confirmado};
        QTest::newRow("confirmado, traslado na área de transferência")
            << false << true << "SS" << ""
            << QStringList{tirado, "selo %1 entregue na área de transferência (texto)",
                           "selo %1 entregue na área de transferência (imagem do traslado)", confirmado};
        QTest::newRow("confirmado, certidão na área de transferência")
            << true << true << "S" << ""
            << QStringList{"selo %1 tirado do estoque para certidão",
                           "selo %1 entregue na área de transferência (imagem da certidão)", confirmado};
        QTest::newRow("confirmado, livro impresso com traslado")
            << false << false << "SISS" << ""
            << QStringList{tirado, "selo %1 entregue impresso no livro", "selo %1: traslado impresso", confirmado};
        QTest::newRow("confirmado, certidão impressa")
            << true << false << "SIS" << ""
            << QStringList{"selo %1 tirado do estoque para certidão", "selo %1 entregue impresso na certidão", confirmado};
        QTest::newRow("devolvido pelo Não")
            << false << true << "N" << ""
            << QStringList{tirado, "selo %1 devolvido ao estoque: o escrevente não confirmou o ato"};
        QTest::newRow("devolvido, impressão cancelada")
            << false << false << "SC" << "" << QStringList{tirado, "selo %1 devolvido ao estoque: impressão cancelada"};
        QTest::newRow("devolvido, impressão incorreta")
            << true << false << "SIN" << ""
            << QStringList{"selo %1 tirado do estoque para certidão", "selo %1 devolvido ao estoque: impressão declarada incorreta"};
        // "banco" disconnects DM for the command, so the recording fails and the seal is confirmed
        // with record 0.
        QTest::newRow("falha no registro")
            << false << true << "SN" << "banco"
            << QStringList{tirado, "selo %1 entregue na área de transferência (texto)", "falha no registro do ato do selo %1: *",
                           "erro [ATENÇÃO] Erro na inclusão do ato / *", "selo %1 confirmado, registro 0 (ato não gravado)"};
        // "devolve" cancels the reservation while the stamp prints, so the confirmation fails
        // after the row is written.
        QTest::newRow("falha na biblioteca ao confirmar")
            << false << false << "SISN" << "devolve"
            << QStringList{tirado, "selo %1 entregue impresso no livro",
                           "falha na biblioteca de selos: o selo %1 não pôde ser confirmado (registro %2)",
                           "erro [ATENÇÃO] O selo \"*\" não pôde ser confirmado! / Por favor, verifique no módulo de controle de "
                           "selos e na tela de \"Atos para CGJ\"!"};
        QTest::newRow("estoque vazio")
            << false << true << "" << "vazio"
            << QStringList{"aviso [Selo Eletrônico] Não existe nenhum selo eletrônico disponível no estoque! / Verifique o "
                           "estoque no Calvisto...",
                           "nenhum selo tirado: estoque vazio"};
        // With no library no seal is drawn, so %1 expands to nothing.
        QTest::newRow("biblioteca não carregada")
            << true << true << "" << "sem biblioteca"
            << QStringList{"falha na biblioteca de selos: biblioteca não carregada, nenhum selo tirado",
                           "erro [ATENÇÃO] A biblioteca de selos não foi carregada. Não é possível gerar selos."};
    }
    void diarioDosSelos()
    {
        QFETCH(bool, cert);
        QFETCH(bool, clip);
        QFETCH(QString, respostas);
        QFETCH(QString, preparo);
        QFETCH(QStringList, esperado);
        DispMsgTeste::LimpaFila();  // answers left by earlier tests
        JanelaFalsa j;
        j.clip = clip;
        j.respostasImpressao = {true, true};
        if (preparo == QLatin1String("devolve"))  // the stock loses the reservation while the stamp prints
            j.aoImprimir = [](const QString &selo) { CancelaSelo(selo, UsuarioLogado); };
        if (preparo == QLatin1String("vazio")) {
            esvaziaEstoque();
            QFile::remove(diario());  // emptying it drew the empty stock's warning once
        }
        if (preparo == QLatin1String("sem biblioteca"))
            FinalizaSelos();
        if (preparo == QLatin1String("banco"))
            DM->Desconecta();
        DispMsgTeste::Enfileira(respostas);
        QString selo;
        cert ? SelaCertidao(j, selo) : SelaLivro(j, selo);
        if (preparo == QLatin1String("banco"))
            DM->Conecta();
        if (preparo == QLatin1String("sem biblioteca")) {
            carregaBiblioteca();
            QVERIFY(BibliotecaSelosCarregada());
        }

        const auto linhas = rastro();
        // FormataSelo supplies %1; it stays empty when no seal was drawn.
        const QString exibicao = selo.isEmpty() ? QString() : FormataSelo(selo);
        // "?" stands for no row and can never match a real id.
        const QString id = linhas.isEmpty() ? QStringLiteral("?") : QString::number(linhas[0].id);
        const QStringList eventos = eventosDiario();
        // Counts are compared first, with the whole log in the message, so the loop never indexes
        // past eventos.
        QVERIFY2(eventos.size() == esperado.size(), qPrintable(eventos.join(QLatin1Char('\n'))));
        for (int i = 0; i < esperado.size(); ++i) {
            QString e = esperado[i];
            e.replace(QLatin1String("%1"), exibicao).replace(QLatin1String("%2"), id);
            if (e.contains(QLatin1Char('*'))) {
                const QRegularExpression padrao(
                    QRegularExpression::anchoredPattern(QRegularExpression::escape(e).replace(QLatin1String("\\*"), QLatin1String(".*"))));
                QVERIFY2(padrao.match(eventos[i]).hasMatch(), qPrintable(eventos[i] + QStringLiteral(" ≠ ") + e));
            } else {
                QCOMPARE(eventos[i], e);
            }
        }
    }

    // A log that cannot be written stops no seal.
    void diarioSemGravacao()
    {
        // The folder does not exist, so every write to the log fails.
        Diario::DefineArquivo(m_dir.filePath(QStringLiteral("nao-existe/Tavolin.log")));
        JanelaFalsa j;
        QString selo;
        DispMsgTeste::Enfileira(QStringLiteral("SN"));
        SelaLivro(j, selo);
        // The log is pointed back at its file before the checks, since a failed QCOMPARE returns
        // from the slot.
        Diario::DefineArquivo(diario());
        QCOMPARE(rastro().size(), 1);
        QCOMPARE(linhaEstoque(selo.left(9)).value(2), QStringLiteral("usado"));
    }

    // The row's values: empty term, quotes, no act, fourth act, charge codes.
    void registraAto_data()
    {
        QTest::addColumn<int>("ato");
        QTest::addColumn<QString>("descricao");
        QTest::addColumn<int>("cobranca");
        QTest::addColumn<QString>("usuario");
        QTest::addColumn<QString>("livro");
        QTest::addColumn<QString>("termo");
        QTest::addColumn<QString>("custas");
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<qint64>("termoGravado");
        // Charge codes follow cobranca: 0 CC, 1 JG, 2 SC, 3 NH. A blank term is written as 0, and
        // the book is trimmed.
        QTest::newRow("termo vazio") << 1 << QStringLiteral("Procuração") << 1 << QStringLiteral("ANA") << QStringLiteral("7")
                                     << QStringLiteral("  ") << QStringLiteral("JG") << QStringLiteral("Procuração") << qint64(0);
        QTest::newRow("aspas") << 2 << QStringLiteral("Testamento") << 2 << QStringLiteral("D'ÁVILA") << QStringLiteral("L'1")
                               << QStringLiteral("12") << QStringLiteral("SC") << QStringLiteral("Testamento") << qint64(12);
        QTest::newRow("nenhum ato") << -1 << QString() << 3 << QStringLiteral("ANA") << QStringLiteral("1")
                                    << QStringLiteral("999999999") << QStringLiteral("NH") << QString() << qint64(999999999);
        // Only acts 1 and 2 pass their description to the stock's type; 0, 3 and −1 leave it
        // empty.
        QTest::newRow("quarto ato") << 3 << QStringLiteral("Usucapião") << 0 << QStringLiteral("ANA") << QStringLiteral(" 9 ")
                                    << QStringLiteral(" 3 ") << QStringLiteral("CC") << QString() << qint64(3);
        // An office's act sorted first: the row keeps the position, the stock gets no type.
        QTest::newRow("ato do cartório no início") << 0 << QStringLiteral("Apostila") << 0 << QStringLiteral("ANA")
                                                   << QStringLiteral("1") << QStringLiteral("1") << QStringLiteral("CC")
                                                   << QString() << qint64(1);
        QTest::newRow("escritura em segundo") << 1 << QStringLiteral("Escritura") << 0 << QStringLiteral("ANA")
                                              << QStringLiteral("1") << QStringLiteral("2") << QStringLiteral("CC")
                                              << QStringLiteral("Escritura") << qint64(2);
    }
    void registraAto()
    {
        QFETCH(int, ato);
        QFETCH(QString, descricao);
        QFETCH(int, cobranca);
        QFETCH(QString, usuario);
        QFETCH(QString, livro);
        QFETCH(QString, termo);
        QFETCH(QString, custas);
        QFETCH(QString, tipo);
        QFETCH(qint64, termoGravado);
        JanelaFalsa j;
        j.ato = ato;
        j.descricao = descricao;
        j.cobranca = cobranca;
        j.livro = livro;
        j.termo = termo;
        UsuarioLogado = usuario;
        // The seal is drawn directly, so RegistraAto is tested alone: no confirmation question is
        // asked.
        const QString selo = ObtemSelo(usuario, QStringLiteral("TAVOLIN"), 0);
        QVERIFY(RegistraAto(j, selo));
        // UsuarioLogado goes back to ESCREVENTE before the checks, since a failed QCOMPARE returns
        // early.
        UsuarioLogado = QStringLiteral("ESCREVENTE");

        if (termo.trimmed().isEmpty())
            QCOMPARE(j.termo, QStringLiteral("0"));  // the clerk sees the 0 afterwards
        const auto linhas = rastro();
        QCOMPARE(linhas.size(), 1);
        QCOMPARE(linhas[0].usuario, usuario);
        // The row stores the book trimmed: " 9 " becomes "9".
        QCOMPARE(linhas[0].livro, livro.trimmed());
        QCOMPARE(linhas[0].ato, ato);
        QCOMPARE(linhas[0].custas, custas);
        QCOMPARE(linhas[0].termo, termoGravado);
        const QStringList estoque = linhaEstoque(selo.left(9));
        QCOMPARE(estoque.value(10), QString::number(termoGravado));
        QCOMPARE(estoque.value(11), tipo);
        QCOMPARE(estoque.value(12), custas);
        QVERIFY(DispMsgTeste::Perguntas().isEmpty());
    }

    // The database gone before the recording: the insert message with the database's text, then
    // the seal confirmed with record number 0 and no second message.
    void bancoForaDoAr()
    {
        JanelaFalsa j;
        QString selo;
        // DM is disconnected only around the command and reconnected before the checks.
        DM->Desconecta();
        DispMsgTeste::Enfileira(QStringLiteral("SN"));
        SelaLivro(j, selo);
        DM->Conecta();

        const auto perguntas = DispMsgTeste::Perguntas();
        // Confirmation, traslado, then the insert error as the third question.
        QCOMPARE(perguntas.size(), 3);
        QVERIFY(perguntas[2].texto.startsWith(QStringLiteral("Erro na inclusão do ato\r")));
        QCOMPARE(perguntas[2].titulo, QStringLiteral("ATENÇÃO"));
        QVERIFY(perguntas[2].erro);
        QVERIFY(rastro().isEmpty());
        const QStringList estoque = linhaEstoque(selo.left(9));
        QCOMPARE(estoque.value(2), QStringLiteral("usado"));
        // With no row id, the stock records 0 as the record number.
        QCOMPARE(estoque.value(7), QStringLiteral("0"));
    }

    // The act cannot be written (a commit the database refuses, a character it cannot store): no
    // row, the seal confirmed with record number 0, and a message that says not to try again
    // (the seal was delivered; a second try would spend another).
    void insercaoFalha_data()
    {
        QTest::addColumn<QString>("livro");
        QTest::addColumn<QString>("motivo");
        QTest::newRow("commit recusado") << QStringLiteral("RECUSA") << QStringLiteral("commit recusado");
        // A character outside Windows-1252, which the database cannot store.
        QTest::newRow("fora do Windows-1252") << QStringLiteral("\u039C12")
                                              << QStringLiteral("O caractere \"\u039C\" não pode ser usado: o banco de dados "
                                                                "só aceita as letras e sinais do Windows-1252.\r");
    }
    void insercaoFalha()
    {
        QFETCH(QString, livro);
        QFETCH(QString, motivo);
        // The after-insert trigger marks the transaction when LIVRO is 'RECUSA', and the commit
        // trigger then raises E_RECUSA. The insert succeeds and only the commit fails.
        DM->ExecSQL(QStringLiteral("recreate exception E_RECUSA 'commit recusado'"));
        DM->ExecSQL(QStringLiteral("create or alter trigger MARCA_RASTRO for RASTRO after insert as declare r integer; begin "
                                   "if (new.LIVRO = 'RECUSA') then r = rdb$set_context('USER_TRANSACTION', 'RECUSA', '1'); end"));
        DM->ExecSQL(QStringLiteral("create or alter trigger RECUSA_COMMIT on transaction commit as begin "
                                   "if (rdb$get_context('USER_TRANSACTION', 'RECUSA') = '1') then exception E_RECUSA; end"));
        JanelaFalsa j;
        j.livro = livro;
        const QString selo = ObtemSelo(QStringLiteral("ESCREVENTE"), QStringLiteral("TAVOLIN"), 0);
        // RegistraAto still returns true: the seal is confirmed even when the row is not written.
        QVERIFY(RegistraAto(j, selo));
        // The triggers are dropped right after the call, so later commits are not refused; the
        // exception is recreated on each run.
        DM->ExecSQL(QStringLiteral("drop trigger RECUSA_COMMIT"));
        DM->ExecSQL(QStringLiteral("drop trigger MARCA_RASTRO"));

        const auto perguntas = DispMsgTeste::Perguntas();
        QCOMPARE(perguntas.size(), 1);
        QVERIFY(perguntas[0].texto.startsWith(QStringLiteral("Erro na inclusão do ato\r")));
        QVERIFY2(perguntas[0].texto.contains(motivo), qPrintable(perguntas[0].texto));
        QVERIFY(!perguntas[0].texto.contains(QStringLiteral("tente de novo")));
        QVERIFY(perguntas[0].texto.endsWith(QStringLiteral("\r\rO selo \"") + selo.left(9)
                                            + QStringLiteral("\" já foi usado. Não repita o ato, pois outro selo seria gasto: "
                                                             "anote o número do selo e chame o suporte.")));
        QVERIFY(perguntas[0].erro);
        QVERIFY(rastro().isEmpty());
        const QStringList estoque = linhaEstoque(selo.left(9));
        QCOMPARE(estoque.value(2), QStringLiteral("usado"));
        QCOMPARE(estoque.value(7), QStringLiteral("0"));
    }

    // The stock refuses the confirmation (the seal is not reserved): the message, exactly.
    void confirmacaoRecusada()
    {
        JanelaFalsa j;
        const QString selo = ObtemSelo(QStringLiteral("ESCREVENTE"), QStringLiteral("TAVOLIN"), 0);
        // Cancelling first removes the reservation, so the confirmation is refused.
        QVERIFY(CancelaSelo(selo, QStringLiteral("ESCREVENTE")));
        // The row is written before the confirmation fails, so RegistraAto returns false with one
        // row left in RASTRO.
        QVERIFY(!RegistraAto(j, selo));
        const auto perguntas = DispMsgTeste::Perguntas();
        QCOMPARE(perguntas.size(), 1);
        QCOMPARE(perguntas[0].texto, QStringLiteral("O selo \"") + selo.left(9)
                                         + QStringLiteral("\" não pôde ser confirmado!\rPor favor, verifique no módulo de "
                                                          "controle de selos e na tela de \"Atos para CGJ\"!"));
        QVERIFY(perguntas[0].erro);
        QCOMPARE(rastro().size(), 1);  // the row stays
    }
};

QTEST_MAIN(TesteComandosSelo)
#include "TesteComandosSelo.moc"
