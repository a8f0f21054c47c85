// The modal message dialog through which every question and warning reaches the clerk.
#include "ui/uDispMsg.h"

#include "ui/Diario.h"
#include "ui/JanelaPrincipal.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QThread>
#include <QTimer>
#include <QWindow>

#include <cstdlib>

namespace {

// Window and strip geometry.
constexpr int LarguraJanela = 482;
constexpr int AlturaJanela = 157;
constexpr int AlturaFaixa = 43;
constexpr int AlturaBotao = 33;
constexpr int LarguraLateral = 96;  // BotaoSim and BotaoNao
constexpr int LarguraCentro = 89;   // BotaoOk
constexpr int EsquerdaCentro = 187;
constexpr int LarguraMensagem = 390;
constexpr int AlturaMensagem = 88;
constexpr int EsperaBloqueioMs = 5000;

// The answer of the last button pressed in any dialog; 0 until the first press.
QChar ultimaResposta(0);
// Set when the program is ending: questions are closed and no new one opens.
bool perguntasEncerradas = false;

struct EstadoTeste {
    bool ativo = false;
    QList<QChar> fila;
    QList<DispMsgTeste::Pergunta> perguntas;
};

EstadoTeste &teste()
{
    static EstadoTeste e;
    return e;
}

// The dialog's two 48 x 48 message pictures.
QPixmap desenhaAtencao()
{
    QPixmap p(48, 48);
    p.fill(Qt::transparent);
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    QPainterPath triangulo;
    triangulo.moveTo(24, 3);
    triangulo.lineTo(46, 44);
    triangulo.lineTo(2, 44);
    triangulo.closeSubpath();
    g.setPen(QPen(QColor(120, 90, 0), 2));
    g.setBrush(QColor(255, 204, 0));
    g.drawPath(triangulo);
    g.setPen(Qt::NoPen);
    g.setBrush(Qt::black);
    g.drawRoundedRect(QRectF(21.5, 15, 5, 18), 2, 2);
    g.drawEllipse(QRectF(21.5, 36, 5, 5));
    return p;
}

QPixmap desenhaErro()
{
    QPixmap p(48, 48);
    p.fill(Qt::transparent);
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    g.setPen(QPen(QColor(128, 0, 0), 2));
    g.setBrush(QColor(220, 30, 30));
    g.drawEllipse(QRectF(3, 3, 42, 42));
    g.setPen(QPen(Qt::white, 5, Qt::SolidLine, Qt::RoundCap));
    g.drawLine(QPointF(16, 16), QPointF(32, 32));
    g.drawLine(QPointF(32, 16), QPointF(16, 32));
    return p;
}

// The six 16 x 16 button pictures: confirm, no, cancel, all, retry, help.
QList<QPixmap> desenhaImagens()
{
    QList<QPixmap> lista;
    auto nova = [](auto desenho) {
        QPixmap p(16, 16);
        p.fill(Qt::transparent);
        QPainter g(&p);
        g.setRenderHint(QPainter::Antialiasing);
        desenho(g);
        return p;
    };
    const QColor verde(0, 140, 0), vermelho(200, 0, 0), azul(0, 70, 180);
    lista << nova([&](QPainter &g) {  // confirm: a check mark
        g.setPen(QPen(verde, 2.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        g.drawPolyline(QPolygonF({QPointF(2, 8), QPointF(6, 12), QPointF(14, 3)}));
    });
    lista << nova([&](QPainter &g) {  // no: a barred circle
        g.setPen(QPen(vermelho, 2));
        g.drawEllipse(QRectF(2, 2, 12, 12));
        g.drawLine(QPointF(4, 12), QPointF(12, 4));
    });
    lista << nova([&](QPainter &g) {  // cancel: a cross
        g.setPen(QPen(vermelho, 2.5, Qt::SolidLine, Qt::RoundCap));
        g.drawLine(QPointF(3, 3), QPointF(13, 13));
        g.drawLine(QPointF(13, 3), QPointF(3, 13));
    });
    lista << nova([&](QPainter &g) {  // all: two check marks
        g.setPen(QPen(verde, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        g.drawPolyline(QPolygonF({QPointF(1, 7), QPointF(4, 10), QPointF(9, 3)}));
        g.drawPolyline(QPolygonF({QPointF(6, 11), QPointF(9, 14), QPointF(15, 6)}));
    });
    lista << nova([&](QPainter &g) {  // retry: a circular arrow
        g.setPen(QPen(verde, 2, Qt::SolidLine, Qt::RoundCap));
        g.drawArc(QRectF(2.5, 2.5, 11, 11), 90 * 16, 270 * 16);
        g.setBrush(verde);
        g.setPen(Qt::NoPen);
        g.drawPolygon(QPolygonF({QPointF(8, 0), QPointF(12, 2.5), QPointF(8, 5)}));
    });
    lista << nova([&](QPainter &g) {  // help: a question mark
        g.setPen(QPen(azul, 1));
        g.setBrush(azul);
        g.drawEllipse(QRectF(1, 1, 14, 14));
        QFont f = g.font();
        f.setPixelSize(12);
        f.setBold(true);
        g.setFont(f);
        g.setPen(Qt::white);
        g.drawText(QRectF(1, 1, 14, 14), Qt::AlignCenter, QStringLiteral("?"));
    });
    return lista;
}

QPushButton *novoBotao(QWidget *pai, const char *nome, int esquerda, int largura)
{
    auto *b = new QPushButton(pai);
    b->setObjectName(QLatin1String(nome));
    b->setGeometry(esquerda, (AlturaFaixa - AlturaBotao) / 2, largura, AlturaBotao);
    b->setAutoDefault(true);
    b->setIconSize(QSize(16, 16));
    return b;
}

// The role of a role letter of the custom kinds.
TDisplayMsgFrm::Papel papelDaLetraPersonalizada(QChar letra)
{
    using P = TDisplayMsgFrm::Papel;
    switch (letra.toUpper().unicode()) {
    case 'Y': return P::Sim;
    case 'N': return P::Nao;
    case 'C': return P::Cancela;
    case 'A': return P::Todos;
    case 'R': return P::Repete;
    case 'H': return P::Ajuda;
    default: return P::OK;
    }
}

// The standard picture of a role.
int iconeDoPapel(TDisplayMsgFrm::Papel papel)
{
    using P = TDisplayMsgFrm::Papel;
    switch (papel) {
    case P::Nao: return 1;
    case P::Cancela: return 2;
    case P::Todos: return 3;
    case P::Repete: return 4;
    case P::Ajuda: return 5;
    default: return 0;
    }
}

// Turns the system's line breaks into the ones the label understands. A carriage return and a
// line feed next to each other, in either order, are one break: the seal questions write "\n\r",
// which as two breaks pushed their last line out of the message area.
QString quebrasDeLinha(QString texto)
{
    texto.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    texto.replace(QLatin1String("\n\r"), QLatin1String("\n"));
    texto.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return texto;
}

// "MS Sans Serif" where it exists; elsewhere (Linux) Liberation Sans, whose width is close to it,
// so that a question's lines fit the message area as laid out (the default fallback is wider).
QString FamiliaMensagem()
{
    static const QString familia = [] {
        const QString ms = QStringLiteral("MS Sans Serif");
        const QString liberation = QStringLiteral("Liberation Sans");
        const QStringList familias = QFontDatabase::families();
        if (familias.contains(ms, Qt::CaseInsensitive) || !familias.contains(liberation, Qt::CaseInsensitive))
            return ms;
        return liberation;
    }();
    return familia;
}

}  // namespace

QChar RespostaDaLegenda(const QString &legenda)
{
    const qsizetype e = legenda.indexOf(QLatin1Char('&'));
    if (e < 0)
        return legenda.isEmpty() ? QChar(0) : legenda.at(0);
    return e + 1 < legenda.size() ? legenda.at(e + 1) : QChar(0);
}

TDisplayMsgFrm::TDisplayMsgFrm(QWidget *dono)
    : QDialog(dono, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("DisplayMsgFrm"));
    setFixedSize(LarguraJanela, AlturaJanela);
    setModal(true);

    auto *painelMensagem = new QFrame(this);
    painelMensagem->setObjectName(QStringLiteral("Panel1"));
    painelMensagem->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    painelMensagem->setGeometry(0, 0, LarguraJanela, AlturaJanela - AlturaFaixa);

    imgAtencao = new QLabel(painelMensagem);
    imgAtencao->setObjectName(QStringLiteral("imgAtencao"));
    imgAtencao->setGeometry(16, 16, 48, 48);
    imgAtencao->setPixmap(desenhaAtencao());
    imgErro = new QLabel(painelMensagem);
    imgErro->setObjectName(QStringLiteral("imgErro"));
    imgErro->setGeometry(16, 16, 48, 48);
    imgErro->setPixmap(desenhaErro());
    imgErro->hide();

    ScrollBox = new QScrollArea(painelMensagem);
    ScrollBox->setObjectName(QStringLiteral("ScrollBox"));
    ScrollBox->setGeometry(LarguraJanela - LarguraMensagem - 12, 13, LarguraMensagem, AlturaMensagem);
    ScrollBox->setFrameShape(QFrame::NoFrame);
    ScrollBox->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ScrollBox->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ScrollBox->setWidgetResizable(false);
    ScrollBox->setFocusPolicy(Qt::NoFocus);
    ScrollBox->verticalScrollBar()->setSingleStep(7);
    ScrollBox->verticalScrollBar()->setTracking(true);
    ScrollBox->viewport()->setAutoFillBackground(false);

    MsgLbl = new QLabel;
    MsgLbl->setObjectName(QStringLiteral("MsgLbl"));
    MsgLbl->setTextFormat(Qt::PlainText);
    MsgLbl->setWordWrap(true);
    MsgLbl->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    QFont fonte(FamiliaMensagem());
    fonte.setPixelSize(13);
    MsgLbl->setFont(fonte);
    ScrollBox->setWidget(MsgLbl);

    painelBotoes = new QFrame(this);
    painelBotoes->setObjectName(QStringLiteral("Panel2"));
    painelBotoes->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    painelBotoes->setGeometry(0, AlturaJanela - AlturaFaixa, LarguraJanela, AlturaFaixa);
    painelBotoes->setAutoFillBackground(true);
    QPalette branco = painelBotoes->palette();
    branco.setColor(QPalette::Window, Qt::white);
    painelBotoes->setPalette(branco);

    BotaoSim = novoBotao(painelBotoes, "BotaoSim", EsquerdaCentro - 4 - LarguraLateral, LarguraLateral);
    BotaoOk = novoBotao(painelBotoes, "BotaoOk", EsquerdaCentro, LarguraCentro);
    BotaoNao = novoBotao(painelBotoes, "BotaoNao", EsquerdaCentro + LarguraCentro + 4, LarguraLateral);
    for (QPushButton *b : {BotaoSim, BotaoOk, BotaoNao})
        connect(b, &QPushButton::clicked, this, [this, b] { BotaoClick(b); });

    Imagens = desenhaImagens();
}

void TDisplayMsgFrm::defineBotao(QPushButton *botao, const QString &legenda, Papel p, int icone, bool escape)
{
    botao->setText(legenda);
    botao->setIcon(QIcon(Imagens.value(icone)));
    const int i = botao == BotaoSim ? 0 : botao == BotaoOk ? 1 : 2;
    m_funcao[i] = Funcao{p, escape};
    botao->show();
}

void TDisplayMsgFrm::preparaBotoes(int tipo, const QString &botoes)
{
    const qint64 modulo = std::llabs(qint64(tipo));
    for (QPushButton *b : {BotaoSim, BotaoOk, BotaoNao})
        b->hide();
    for (Funcao &f : m_funcao)
        f = Funcao{};
    const int meio = EsquerdaCentro + LarguraCentro / 2;
    auto ladoALado = [&] {  // either side of the centre slot's middle, 4 pixels apart
        BotaoSim->move(meio - 2 - LarguraLateral, BotaoSim->y());
        BotaoNao->move(meio + 2, BotaoNao->y());
    };
    auto emVolta = [&] {  // left and right of the centre slot, 4 pixels from it
        BotaoSim->move(EsquerdaCentro - 4 - LarguraLateral, BotaoSim->y());
        BotaoNao->move(EsquerdaCentro + LarguraCentro + 4, BotaoNao->y());
    };

    if (modulo == 1) {
        defineBotao(BotaoOk, QStringLiteral("OK"), Papel::OK, 0, true);
        return;
    }
    if (modulo == 2) {
        ladoALado();
        defineBotao(BotaoSim, QStringLiteral("&Sim"), Papel::Sim, 0, false);
        defineBotao(BotaoNao, QStringLiteral("&Não"), Papel::Nao, 1, false);
        return;
    }
    if (modulo == 3) {
        emVolta();
        defineBotao(BotaoSim, QStringLiteral("&Sim"), Papel::Sim, 0, false);
        defineBotao(BotaoOk, QStringLiteral("&Não"), Papel::Nenhum, 1, false);
        if (botoes.isEmpty()) {
            defineBotao(BotaoNao, QStringLiteral("&Cancela"), Papel::Cancela, 2, false);
            return;
        }
        const QString legenda = botoes.mid(1);
        switch (botoes.at(0).toUpper().unicode()) {
        case 'A': defineBotao(BotaoNao, legenda, Papel::Todos, 3, false); break;
        case 'C': defineBotao(BotaoNao, legenda, Papel::Cancela, 2, false); break;
        case 'H': defineBotao(BotaoNao, legenda, Papel::Ajuda, 5, false); break;
        case 'N': defineBotao(BotaoNao, legenda, Papel::Nao, 1, false); break;
        case 'O': defineBotao(BotaoNao, legenda, Papel::OK, 0, false); break;
        case 'R': defineBotao(BotaoNao, legenda, Papel::Repete, 4, false); break;
        default:  // as designed: the "no" picture, reached by Escape
            defineBotao(BotaoNao, legenda, Papel::Nenhum, 1, true);
            break;
        }
        return;
    }

    // Custom kinds: "~" + role letter + caption, once per button.
    const qsizetype n = botoes.count(QLatin1Char('~'));
    if (n == 0) {
        // No entry at all: one OK button, so that the dialog can always be answered.
        defineBotao(BotaoOk, QStringLiteral("OK"), Papel::OK, 0, true);
        return;
    }
    // More than three entries: the first three are used.
    const QStringList entradas = botoes.split(QLatin1Char('~')).mid(1, 3);
    auto entrada = [&](QPushButton *botao, const QString &e, bool escape) {
        const Papel p = papelDaLetraPersonalizada(e.isEmpty() ? QChar() : e.at(0));
        defineBotao(botao, e.mid(1), p, iconeDoPapel(p), escape);
    };
    if (entradas.size() == 1) {
        entrada(BotaoOk, entradas[0], true);
    } else if (entradas.size() == 2) {
        ladoALado();
        entrada(BotaoSim, entradas[0], false);
        entrada(BotaoNao, entradas[1], false);
    } else {
        emVolta();
        entrada(BotaoSim, entradas[0], false);
        entrada(BotaoOk, entradas[1], false);
        entrada(BotaoNao, entradas[2], false);
    }
}

void TDisplayMsgFrm::defineTexto(const QString &texto)
{
    ScrollBox->verticalScrollBar()->setValue(0);
    MsgLbl->clear();
    MsgLbl->setText(quebrasDeLinha(texto));
    int largura = LarguraMensagem;
    int altura = MsgLbl->heightForWidth(largura);
    const bool barra = altura > AlturaMensagem;
    if (barra) {
        // The bar takes its width from the area, so the text wraps narrower.
        largura -= ScrollBox->verticalScrollBar()->sizeHint().width();
        altura = MsgLbl->heightForWidth(largura);
    }
    ScrollBox->setVerticalScrollBarPolicy(barra ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    MsgLbl->setFixedSize(largura, qMax(altura, 1));
    ScrollBox->verticalScrollBar()->setValue(0);
}

TDisplayMsgFrm::Papel TDisplayMsgFrm::papel(const QPushButton *botao) const
{
    const int i = botao == BotaoSim ? 0 : botao == BotaoOk ? 1 : 2;
    return m_funcao[i].papel;
}

QPushButton *TDisplayMsgFrm::primeiroVisivel() const
{
    QPushButton *escolhido = nullptr;
    for (QPushButton *b : {BotaoSim, BotaoOk, BotaoNao}) {
        if (!b->isHidden() && (!escolhido || b->x() < escolhido->x()))
            escolhido = b;
    }
    return escolhido;
}

QPushButton *TDisplayMsgFrm::botaoEscape() const
{
    QPushButton *escolhido = nullptr;
    QPushButton *const botoes[3] = {BotaoSim, BotaoOk, BotaoNao};
    for (int i = 0; i < 3; ++i) {
        const Funcao &f = m_funcao[i];
        const bool alcancado = f.escape || f.papel == Papel::Nao || f.papel == Papel::Cancela;
        if (alcancado && !botoes[i]->isHidden() && (!escolhido || botoes[i]->x() < escolhido->x()))
            escolhido = botoes[i];
    }
    return escolhido;
}

void TDisplayMsgFrm::BotaoClick(QPushButton *botao)
{
    if (m_respondida)
        return;
    m_respondida = true;
    m_resposta = RespostaDaLegenda(botao->text());
    ultimaResposta = m_resposta;
    accept();
}

QChar TDisplayMsgFrm::Resposta() const
{
    if (m_respondida)
        return m_resposta;
    // Not a button: never an earlier dialog's answer, never a yes that nobody gave.
    const QPushButton *escape = botaoEscape();
    return escape ? RespostaDaLegenda(escape->text()) : QChar(0);
}

void TDisplayMsgFrm::fechaSemBotao()
{
    if (isVisible())
        reject();
}

QPushButton *TDisplayMsgFrm::botaoDaLetra(QChar letra) const
{
    const QChar maiuscula = letra.toUpper();
    QPushButton *escolhido = nullptr;
    for (QPushButton *b : {BotaoSim, BotaoOk, BotaoNao}) {
        if (b->isHidden() || !b->isEnabled() || RespostaDaLegenda(b->text()).toUpper() != maiuscula)
            continue;
        if (!escolhido || b->x() < escolhido->x())
            escolhido = b;
    }
    return escolhido;
}

void TDisplayMsgFrm::restaura()
{
    // Minimising a question would take the whole program off the screen (the window manager
    // minimises the main window with it) while a seal waits for the clerk's answer: both come
    // straight back.
    if (QWidget *dono = parentWidget(); dono && dono->isMinimized())
        dono->showNormal();
    if (isMinimized())
        setWindowState(windowState() & ~Qt::WindowMinimized);
    show();
    raise();
    activateWindow();
}

void TDisplayMsgFrm::changeEvent(QEvent *evento)
{
    QDialog::changeEvent(evento);
    if (evento->type() == QEvent::WindowStateChange && isMinimized() && isVisible())
        QTimer::singleShot(0, this, [this] { restaura(); });
}

void TDisplayMsgFrm::bloqueiaBotoes()
{
    for (QPushButton *b : {BotaoSim, BotaoOk, BotaoNao})
        b->setEnabled(false);
    QTimer::singleShot(0, this, [this] { trava(0); });
}

void TDisplayMsgFrm::trava(int tentativas)
{
    // The window must be on the screen before the wait, so that the clerk sees the disabled
    // buttons; the window system shows it a moment after the dialog starts.
    if (!(windowHandle() && windowHandle()->isExposed()) && tentativas < 100) {
        QTimer::singleShot(10, this, [this, tentativas] { trava(tentativas + 1); });
        return;
    }
    // Paint it, then hold the GUI thread so that no key typed ahead answers a question the
    // clerk has not yet read.
    repaint();
    QThread::msleep(EsperaBloqueioMs);
    for (QPushButton *b : {BotaoSim, BotaoOk, BotaoNao})
        b->setEnabled(true);
    if (QPushButton *b = primeiroVisivel())
        b->setFocus(Qt::OtherFocusReason);
}

void TDisplayMsgFrm::showEvent(QShowEvent *evento)
{
    QDialog::showEvent(evento);
    // A restore from minimised is no new opening: the focus stays where the clerk left it.
    if (evento->spontaneous())
        return;
    if (QPushButton *b = primeiroVisivel())
        b->setFocus(Qt::OtherFocusReason);
    if (UsaDelay) {
        UsaDelay = false;
        bloqueiaBotoes();
    }
}

void TDisplayMsgFrm::keyPressEvent(QKeyEvent *evento)
{
    // A question has no text field: a letter alone presses the button it names, as Alt+letter does.
    const Qt::KeyboardModifiers mod = evento->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier);
    if (mod == Qt::NoModifier && evento->text().size() == 1 && evento->text().at(0).isLetter()) {
        if (QPushButton *b = botaoDaLetra(evento->text().at(0)))
            b->click();
        evento->accept();
        return;
    }
    if (evento->key() == Qt::Key_Escape && evento->modifiers() == Qt::NoModifier) {
        // Only a button with that behaviour answers Escape; without one Escape does nothing.
        QPushButton *b = botaoEscape();
        if (b && b->isEnabled())
            b->click();
        evento->accept();
        return;
    }
    QDialog::keyPressEvent(evento);
}

QChar DisplayMsg(const QString &texto, const QString &titulo, int tipo, const QString &botoes, bool erro)
{
    // A message with the error icon, or a notice with only "OK", goes to the log; the seal
    // questions are logged by the seal commands as the events they decide.
    if (erro || std::llabs(qint64(tipo)) == 1)
        Diario::Mensagem(erro, titulo, texto);
    EstadoTeste &t = teste();
    if (t.ativo) {
        t.perguntas.append({texto, titulo, tipo, botoes, erro});
        if (!t.fila.isEmpty())
            ultimaResposta = t.fila.takeFirst();
        return ultimaResposta;
    }

    QString mensagem = texto.isEmpty() ? QStringLiteral("ATENÇÃO") : texto;
    QPointer<TDisplayMsgFrm> janela = new TDisplayMsgFrm(JanelaPrincipal());
    janela->imgErro->setVisible(erro);
    janela->imgAtencao->setVisible(!erro);
    janela->preparaBotoes(tipo, botoes);
    if (perguntasEncerradas) {
        // The program is ending: the question is answered as a close would answer it.
        const QChar resposta = janela->Resposta();
        delete janela.data();
        return resposta;
    }
    const qint64 modulo = std::llabs(qint64(tipo));
    if (modulo != 3)
        QApplication::beep();
    // A short message starts one line lower.
    if (mensagem.size() <= 120 && !mensagem.startsWith(QLatin1Char('\r')))
        mensagem.prepend(QLatin1Char('\r'));
    janela->setWindowTitle(QStringLiteral("  ") + titulo);
    janela->defineTexto(mensagem);
    janela->UsaDelay = tipo < 0;

    QScreen *tela = JanelaPrincipal() ? JanelaPrincipal()->screen() : QGuiApplication::primaryScreen();
    if (tela)
        janela->move(tela->availableGeometry().center() - QPoint(janela->width() / 2, janela->height() / 2));
    janela->exec();
    // Whatever ended the dialog (a button, its frame, the end of the program's event loop).
    QChar resposta(0);
    if (janela) {
        resposta = janela->Resposta();
        delete janela.data();
    }
    return resposta;
}

void Aviso(const QString &texto, bool erro)
{
    DisplayMsg(texto, QStringLiteral("ATENÇÃO"), 1, QString(), erro);
}

QChar UltimaResposta()
{
    return ultimaResposta;
}

void EncerraPerguntas()
{
    perguntasEncerradas = true;
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (auto *d = qobject_cast<TDisplayMsgFrm *>(w))
            d->fechaSemBotao();
    }
}

bool PerguntasEncerradas()
{
    return perguntasEncerradas;
}

namespace DispMsgTeste {

void Ativa()
{
    teste().ativo = true;
}

void Desativa()
{
    teste().ativo = false;
}

bool Ativo()
{
    return teste().ativo;
}

void Enfileira(QChar resposta)
{
    teste().fila.append(resposta);
}

void Enfileira(const QString &respostas)
{
    for (QChar c : respostas)
        teste().fila.append(c);
}

QList<Pergunta> Perguntas()
{
    return teste().perguntas;
}

void LimpaPerguntas()
{
    teste().perguntas.clear();
}

void LimpaFila()
{
    teste().fila.clear();
}

void ReabrePerguntas()
{
    perguntasEncerradas = false;
}

}  // namespace DispMsgTeste
