#include "app/uMain.h"

#include "app/Icones.h"
#include "app/PosicaoJanela.h"
#include "app/RadioGroup.h"
#include "app/Temas.h"
#include "atualizacao/TrocaPrograma.h"
#include "atualizacao/uAtualizaVersao.h"
#include "atualizacao/uCheckNewVersion.h"
#include "config/uCaminhoServer.h"
#include "dados/Atos.h"
#include "dados/ConexaoInicial.h"
#include "dados/uCadUsu.h"
#include "dados/uDM.h"
#include "dados/uSenhas.h"
#include "estoque/uCarregaDLL.h"
#include "estoque/uSelos.h"
#include "impressao/ImagemSelo.h"
#include "impressao/Uprn.h"
#include "impressao/uCfgResolucao.h"
#include "selo/texto/SeloTexto.h"
#include "selo/uConsultaSelos.h"
#include "ui/ErroGeral.h"
#include "ui/Fontes.h"
#include "ui/JanelaPrincipal.h"
#include "ui/Utilitarios.h"
#include "ui/uDispMsg.h"

#include <QActionGroup>
#include <QApplication>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QCollator>
#include <QComboBox>
#include <QDialog>
#include <QCoreApplication>
#include <QFrame>
#include <QAbstractItemView>
#include <QGuiApplication>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QThread>
#include <QTimer>
#include <QToolButton>
#include <QWindow>

#include <algorithm>

namespace {

// Client area below the menu bar: 652 x 417, the status bar's 19 rows included.
constexpr int LarguraCliente = 652;
constexpr int AlturaCliente = 417;
constexpr int AlturaStatus = 19;
constexpr int AlturaMenu = 20;

const QString AmostraSelo = QStringLiteral("XBCD-12345 ABC");

void CorPaleta(QWidget *controle, QPalette::ColorRole papel, const QColor &cor)
{
    QPalette p = controle->palette();
    p.setColor(papel, cor);
    controle->setPalette(p);
}

template <typename T>
T *Nomeia(T *objeto, const char *nome)
{
    objeto->setObjectName(QLatin1String(nome));
    return objeto;
}

}  // namespace

TMainFrm::TMainFrm(QWidget *parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("MainFrm"));
    Temas::IniciaRecursos();
    // Fixed size: no maximise box, no resizing; minimising stays.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    setFont(Tahoma(11));
    CorPaleta(this, QPalette::Window, Qt::white);
    setAutoFillBackground(true);
    // Hints shown as balloons.
    setStyleSheet(QStringLiteral("QToolTip { background: #ffffe1; color: #000000; border: 1px solid #767676;"
                                 " border-radius: 7px; padding: 4px 6px; }"));

    CriaControles();
    CriaMenus();
    // Under a style sheet children do not inherit their parent's font: each control gets it.
    for (QWidget *w : findChildren<QWidget *>())
        if (!w->testAttribute(Qt::WA_SetFont))
            w->setFont(font());
    setFixedSize(LarguraCliente, AlturaMenu + AlturaCliente);

    // FormCreate.
    BtnAtu->setToolTip(QStringLiteral("Existe uma nova versão do sistema!\rClique aqui para atualizar..."));
    connect(BtnAtu, &QToolButton::clicked, this, [this] { ExecutaComRelatorio([this] { BtnAtuClick(); }); });
    ForcaFimPrograma = false;
    // The two update launches: the copier ends the program as soon as the window is shown.
    QString alvo;
    switch (TipoDaExecucao(QCoreApplication::arguments(), QCoreApplication::applicationFilePath(), &alvo)) {
    case TipoExecucao::Copiador:
        ForcaFimPrograma = true;
        ExecutaComRelatorio([&alvo] { ExecutaCopiador(QCoreApplication::applicationFilePath(), alvo); });
        break;
    case TipoExecucao::Atualizado:
        ExecutaComRelatorio([] { ConcluiAtualizacao(QCoreApplication::applicationFilePath()); });
        break;
    case TipoExecucao::Normal:
        break;
    }

    DefineEstadoJanela(this);
    DefineJanelaPrincipal(this);
}

TMainFrm::~TMainFrm()
{
    if (EstadoJanelaAtual() == this)
        DefineEstadoJanela(nullptr);
    if (JanelaPrincipal() == this)
        DefineJanelaPrincipal(nullptr);
}

void TMainFrm::CriaControles()
{
    auto *centro = Nomeia(new QWidget(this), "CentroPrincipal");
    centro->setFixedSize(LarguraCliente, AlturaCliente - AlturaStatus);
    setCentralWidget(centro);

    // Toolbar strip.
    BarraFerramentas = Nomeia(new QWidget(centro), "BarraFerramentas");
    BarraFerramentas->setGeometry(0, 0, LarguraCliente, 35);
    BarraFerramentas->setAutoFillBackground(true);
    CorPaleta(BarraFerramentas, QPalette::Window, QColor(193, 218, 244));
    auto botaoBarra = [this](const char *nome, int esquerda, const char *icone, const QString &dica) {
        auto *b = Nomeia(new QToolButton(BarraFerramentas), nome);
        b->setGeometry(esquerda, 2, 30, 30);
        b->setAutoRaise(true);
        b->setIcon(Icones::Icone(icone));
        b->setIconSize(QSize(24, 24));
        b->setToolTip(dica);
        b->setFocusPolicy(Qt::NoFocus);
        return b;
    };
    BtnCadUsu = botaoBarra("BtnCadUsu", 10, "usuarios", QStringLiteral("Cadastro de usuários"));
    BtnCfgResolucao = botaoBarra("BtnCfgResolucao", 44, "resolucao",
                                 QStringLiteral("Muda a resolução do selo que é criado na área de transferência"));
    BtnLogout = botaoBarra("BtnLogout", 78, "logout", QStringLiteral("Logout"));
    BtnSair = botaoBarra("BtnSair", 112, "sair", QStringLiteral("Sair (fechar o programa)"));
    BtnAtu = botaoBarra("BtnAtu", 219, "atualiza", QString());
    BtnAtu->hide();
    BtnAtu->setEnabled(false);

    // Logged-in user.
    LblUsuarioLogado = Nomeia(new QLabel(QStringLiteral("Usuário logado: "), centro), "LblUsuarioLogado");
    LblUsuarioLogado->setFont(Tahoma(16));
    LblUsuarioLogado->setGeometry(16, 51, 122, 20);
    lblUsuario = Nomeia(new QLabel(QStringLiteral("Nenhum"), centro), "lblUsuario");
    lblUsuario->setFont(Tahoma(16));
    lblUsuario->setGeometry(138, 51, 499, 20);
    // Blue in every look: each look's style sheet gives the blue that reads well on its
    // background; this one holds where no style sheet is set.
    CorPaleta(lblUsuario, QPalette::WindowText, QColor(0, 0, 255));

    // Delivery mode: exactly one of the two buttons is down.
    auto botaoEntrega = [centro](const char *nome, const QString &texto, const char *icone, int esquerda) {
        auto *b = Nomeia(new QPushButton(texto, centro), nome);
        b->setGeometry(esquerda, 83, 149, 32);
        b->setCheckable(true);
        b->setIcon(Icones::Icone(icone));
        b->setIconSize(QSize(18, 18));  // leaves room for "Área de transferência"
        return b;
    };
    BtnClip = botaoEntrega("BtnClip", QStringLiteral("Área de transferência"), "clip", 14);
    BtnPrn = botaoEntrega("BtnPrn", QStringLiteral("Impressão"), "impressora", 183);
    GrupoEntrega = new QButtonGroup(this);
    GrupoEntrega->setExclusive(true);
    GrupoEntrega->addButton(BtnClip);
    GrupoEntrega->addButton(BtnPrn);
    BtnClip->setChecked(true);

    // Act fields.
    auto rotulo = [centro](const char *nome, const QString &texto, int esquerda, int topo, int largura) {
        auto *l = Nomeia(new QLabel(texto, centro), nome);
        l->setFont(Tahoma(13));
        l->setGeometry(esquerda, topo, largura, 16);
        CorPaleta(l, QPalette::WindowText, QColor(0, 0, 128));
        return l;
    };
    auto campo = [centro](const char *nome, int esquerda, int largura, const QString &dica) {
        auto *e = Nomeia(new QLineEdit(centro), nome);
        e->setFont(Tahoma(13));
        e->setGeometry(esquerda, 188, largura, 24);
        CorPaleta(e, QPalette::Text, Qt::black);
        e->setToolTip(dica);
        return e;
    };
    LblAto = rotulo("LblAto", QStringLiteral("Descrição do Ato"), 14, 122, 200);
    CB_Atos = Nomeia(new QComboBox(centro), "CB_Atos");
    CB_Atos->setFont(Tahoma(13));
    CB_Atos->setGeometry(14, 139, 318, 24);
    CB_Atos->setEditable(false);
    CB_Atos->setMaxVisibleItems(16);
    CorPaleta(CB_Atos, QPalette::Text, Qt::black);
    CB_Atos->installEventFilter(this);  // the list opens as the clerk types
    LblLivro = rotulo("LblLivro", QStringLiteral("Livro"), 14, 172, 85);
    LblFolha = rotulo("LblFolha", QStringLiteral("Fol"), 149, 172, 53);
    LblTermo = rotulo("LblTermo", QStringLiteral("Ato"), 251, 172, 81);
    // Wide enough for the ten characters it takes (85 pixels held them in Tahoma only).
    ED_Livro = campo("ED_Livro", 14, 105, QStringLiteral("Número do Livro"));
    ED_Folha = campo("ED_Folha", 149, 53, QStringLiteral("Número da Folha  (Ex: 012)"));
    ED_Termo = campo("ED_Termo", 251, 81, QStringLiteral("Número do Termo"));
    ED_Folha->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    ED_Termo->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    AplicaRegraLivro(ED_Livro);
    AplicaRegraFolha(ED_Folha);
    AplicaRegraTermo(ED_Termo);

    // The two seal commands.
    auto botaoSelo = [centro](const char *nome, const QString &texto, const char *icone, int esquerda) {
        auto *b = Nomeia(new QPushButton(texto, centro), nome);
        b->setGeometry(esquerda, 224, 110, 35);
        b->setIcon(Icones::Icone(icone));
        b->setIconSize(QSize(24, 24));
        return b;
    };
    BtnSelaLivro = botaoSelo("BtnSelaLivro", QStringLiteral("&Livro"), "livro", 14);
    BtnSelaCert = botaoSelo("BtnSelaCert", QStringLiteral("C&ertidão"), "certidao", 222);

    // Stamp preview.
    MolduraSelo = Nomeia(new QFrame(centro), "MolduraSelo");
    MolduraSelo->setGeometry(379, 110, 224, 109);
    MolduraSelo->setFrameShape(QFrame::Box);
    MolduraSelo->setFrameShadow(QFrame::Sunken);
    // The stamp preview stays paper-white under every theme.
    MolduraSelo->setStyleSheet(QStringLiteral("QFrame#MolduraSelo { background: #ffffff; border: 1px solid #7f7f7f; }"));
    lblTraslado = Nomeia(new QLabel(centro), "lblTraslado");
    lblTraslado->setGeometry(381, 92, 220, 19);
    lblTraslado->setFont(Tahoma(16));
    lblTraslado->setAlignment(Qt::AlignCenter);
    CorPaleta(lblTraslado, QPalette::WindowText, QColor(192, 0, 0));  // red; see lblUsuario
    lblTraslado->hide();
    img = Nomeia(new QLabel(centro), "img");
    img->setGeometry(381, 112, 220, 105);
    img->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    img->setStyleSheet(QStringLiteral("background: #ffffff;"));
    img->hide();

    // Choice groups.
    RG_Cobranca = Nomeia(new TRadioGroup(QStringLiteral(" Cobrança "),
                                         {QStringLiteral("&Com custas"), QStringLiteral("&Justiça Gratuita"),
                                          QStringLiteral("&Sem custas"), QStringLiteral("&NIHIL")},
                                         centro),
                         "RG_Cobranca");
    RG_Cobranca->setGeometry(14, 279, 185, 105);
    RG_Cobranca->item(0)->setChecked(true);
    const QStringList posicoes{QStringLiteral("Posição predefinida &1"), QStringLiteral("Posição predefinida &2"),
                               QStringLiteral("Posição predefinida &3"), QStringLiteral("Posição predefinida &4")};
    RG_LocalPrnLivro = Nomeia(new TRadioGroup(QStringLiteral(" Local da Impressão - Livro "), posicoes, centro),
                              "RG_LocalPrnLivro");
    RG_LocalPrnLivro->setGeometry(233, 279, 185, 105);
    // The same four presets, reached with Alt+5 to Alt+8: Alt+1 to Alt+4 belong to the book's
    // group, and a key shared by both groups would choose in neither.
    const QStringList posicoesCertidao{QStringLiteral("Posição predefinida 1 (&5)"), QStringLiteral("Posição predefinida 2 (&6)"),
                                       QStringLiteral("Posição predefinida 3 (&7)"), QStringLiteral("Posição predefinida 4 (&8)")};
    RG_LocalPrnCert = Nomeia(new TRadioGroup(QStringLiteral(" Local da Impressão - Certidão "), posicoesCertidao, centro),
                             "RG_LocalPrnCert");
    RG_LocalPrnCert->setGeometry(450, 279, 185, 105);

    // Status bar: one panel with the maker's address after a blank.
    auto *barra = Nomeia(new QStatusBar(this), "StatusBar1");
    barra->setFixedHeight(AlturaStatus);
    barra->setSizeGripEnabled(false);
    PainelStatus = Nomeia(new QLabel(QStringLiteral(" ") + EnderecoWeb(), barra), "PainelStatus");
    barra->addWidget(PainelStatus, 1);
    setStatusBar(barra);

    // Tab walks the window top to bottom, the delivery mode included; the delivery mode and each
    // choice group are one stop, at the chosen button or item, and the arrow keys choose within.
    auto paradaEntrega = [this] {
        BtnClip->setFocusPolicy(BtnClip->isChecked() ? Qt::StrongFocus : Qt::ClickFocus);
        BtnPrn->setFocusPolicy(BtnClip->isChecked() ? Qt::ClickFocus : Qt::StrongFocus);
    };
    BtnClip->setAutoExclusive(true);  // the arrow keys move between them as between radio buttons
    BtnPrn->setAutoExclusive(true);
    connect(GrupoEntrega, &QButtonGroup::buttonToggled, this, paradaEntrega);
    paradaEntrega();
    setTabOrder(BtnClip, BtnPrn);
    setTabOrder(BtnPrn, CB_Atos);
    setTabOrder(CB_Atos, ED_Livro);
    setTabOrder(ED_Livro, ED_Folha);
    setTabOrder(ED_Folha, ED_Termo);
    setTabOrder(ED_Termo, BtnSelaLivro);
    setTabOrder(BtnSelaLivro, BtnSelaCert);
    QWidget *anterior = BtnSelaCert;
    for (TRadioGroup *grupo : {RG_Cobranca, RG_LocalPrnLivro, RG_LocalPrnCert}) {
        for (int i = 0; i < grupo->count(); ++i) {
            setTabOrder(anterior, grupo->item(i));
            anterior = grupo->item(i);
        }
    }

    // Every handler that the clerk starts reports an error that escapes it and leaves the
    // window as it was.
    auto liga = [this](auto *emissor, auto sinal, void (TMainFrm::*acao)()) {
        connect(emissor, sinal, this, [this, acao] { ExecutaComRelatorio([this, acao] { (this->*acao)(); }); });
    };
    liga(BtnCadUsu, &QToolButton::clicked, &TMainFrm::CadastrodeUsurios1Click);
    liga(BtnCfgResolucao, &QToolButton::clicked, &TMainFrm::MnuResolucaoClick);
    liga(BtnLogout, &QToolButton::clicked, &TMainFrm::MnuLogoutClick);
    liga(BtnSair, &QToolButton::clicked, &TMainFrm::Sair1Click);
    liga(BtnClip, &QPushButton::clicked, &TMainFrm::BtnClipClick);
    liga(BtnPrn, &QPushButton::clicked, &TMainFrm::BtnClipClick);
    liga(BtnSelaLivro, &QPushButton::clicked, &TMainFrm::BtnSelaLivroClick);
    liga(BtnSelaCert, &QPushButton::clicked, &TMainFrm::BtnSelaCertClick);
    liga(RG_LocalPrnLivro, &TRadioGroup::clicado, &TMainFrm::RG_LocalPrnLivroClick);
    liga(RG_LocalPrnCert, &TRadioGroup::clicado, &TMainFrm::RG_LocalPrnCertClick);
}

void TMainFrm::CriaMenus()
{
    QMenuBar *barra = menuBar();
    barra->setFixedHeight(AlturaMenu);
    auto entrada = [this](QMenu *menu, const char *nome, const QString &texto, void (TMainFrm::*acao)(),
                          const QKeySequence &atalho = {}) {
        QAction *a = Nomeia(menu->addAction(texto), nome);
        a->setShortcut(atalho);
        a->setShortcutContext(Qt::WindowShortcut);
        if (acao)
            connect(a, &QAction::triggered, this, [this, acao] { ExecutaComRelatorio([this, acao] { (this->*acao)(); }); });
        return a;
    };

    QMenu *principal = Nomeia(barra->addMenu(QStringLiteral("Principal")), "Principal1");
    MnuLogout = entrada(principal, "MnuLogout", QStringLiteral("Logout"), &TMainFrm::MnuLogoutClick, QKeySequence(Qt::Key_F6));
    principal->addSeparator();
    Sair1 = entrada(principal, "Sair1", QStringLiteral("Sair"), &TMainFrm::Sair1Click, QKeySequence(Qt::ALT | Qt::Key_X));

    QMenu *selos = Nomeia(barra->addMenu(QStringLiteral("Selos")), "Selos1");
    MnuGeraLivro = entrada(selos, "MnuGeraLivro", QStringLiteral("Gerar para Livro"), &TMainFrm::BtnSelaLivroClick,
                           QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_L));
    MnuGeraCertidao = entrada(selos, "MnuGeraCertidao", QStringLiteral("Gerar para Certidão"),
                              &TMainFrm::BtnSelaCertClick, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C));
    selos->addSeparator();
    MnuConsultaSelos = entrada(selos, "MnuConsultaSelos", QStringLiteral("Consulta de selos"),
                               &TMainFrm::MnuConsultaSelosClick);

    QMenu *config = Nomeia(barra->addMenu(QStringLiteral("Configurações")), "Configuracoes1");
    Especificarservidor1 = entrada(config, "Especificarservidor1", QStringLiteral("Especificar servidor"),
                                   &TMainFrm::Especificarservidor1Click);
    MnuOrigemSelos = Nomeia(config->addMenu(QStringLiteral("Origem dos selos")), "MnuOrigemSelos");
    auto *origens = new QActionGroup(this);
    origens->setExclusive(true);
    MnuUsaEstoque = entrada(MnuOrigemSelos, "MnuUsaEstoque", QStringLiteral("Usar estoque do Cartório"), nullptr);
    MnuUsaReserva = entrada(MnuOrigemSelos, "MnuUsaReserva", QStringLiteral("Usar reserva local"), nullptr);
    for (QAction *a : {MnuUsaEstoque, MnuUsaReserva}) {
        a->setCheckable(true);
        a->setEnabled(false);
        origens->addAction(a);
    }
    MnuUsaEstoque->setChecked(true);
    CadastrodeUsurios1 = entrada(config, "CadastrodeUsurios1", QStringLiteral("Cadastro de Usuários"),
                                 &TMainFrm::CadastrodeUsurios1Click);
    config->addSeparator();
    MnuResolucao = entrada(config, "MnuResolucao", QStringLiteral("Resolução do selo"), &TMainFrm::MnuResolucaoClick);
    QMenu *impressao = Nomeia(config->addMenu(QStringLiteral("Impressão")), "MnuImpressao");
    MnuImpressaoLivro = entrada(impressao, "MnuImpressaoLivro", QStringLiteral("Livro"), &TMainFrm::MnuImpressaoLivroClick);
    MnuImpressaoCertidao = entrada(impressao, "MnuImpressaoCertidao", QStringLiteral("Certidão"),
                                   &TMainFrm::MnuImpressaoCertidaoClick);
    config->addSeparator();
    MnuTema = Nomeia(config->addMenu(QStringLiteral("Tema")), "MnuTema");
    MnuTema0 = entrada(MnuTema, "MnuTema0", QStringLiteral("Não usar"), &TMainFrm::MnuTema0Click);
    MnuTema0->setCheckable(true);
    MnuTema0->setChecked(true);
    MnuTema->addSeparator();
    const QStringList nomes{QStringLiteral("Amethyst Kamri"), QStringLiteral("Aqua Light Slate"), QStringLiteral("Auric"),
                            QStringLiteral("Iceberg Classico"), QStringLiteral("Light"), QStringLiteral("Cyan Dusk")};
    for (int i = 0; i < nomes.size(); ++i) {
        QAction *a = MnuTema->addAction(nomes.at(i));
        a->setObjectName(QStringLiteral("MnuTema%1").arg(i + 1));
        a->setCheckable(true);
        connect(a, &QAction::triggered, this, [this, a] { ExecutaComRelatorio([this, a] { MnuTema1Click(a); }); });
        MnuTemas.append(a);
    }
    // The actions reach their shortcuts while the window is active.
    addActions({MnuLogout, Sair1, MnuGeraLivro, MnuGeraCertidao});
}

QString TMainFrm::EnderecoWeb()
{
    return QStringLiteral("www.nerixsistemas.com.br");
}

// ---- Start-up and shutdown ----

void TMainFrm::showEvent(QShowEvent *evento)
{
    QMainWindow::showEvent(evento);
    if (m_mostrado || m_encerrando)
        return;
    if (QWindow *janela = windowHandle())
        janela->installEventFilter(this);  // to know when the window system has placed it
    ExecutaComRelatorio([this] { FormShow(); });
    m_mostrado = true;
    // The first activation follows the first showing, whether or not the window system has
    // reported the window active by now; but only once the window is on screen where the window
    // system put it, so that the login opens over it. A window that is not shown on screen (started
    // minimised) gets its login after a while all the same.
    if (windowHandle() && windowHandle()->isExposed())
        AtivacaoInicial();
    else
        QTimer::singleShot(2000, this, [this] { AtivacaoInicial(); });
}

void TMainFrm::AtivacaoInicial()
{
    if (m_ativacaoInicial)
        return;
    m_ativacaoInicial = true;
    QTimer::singleShot(0, this, [this] {
        if (!m_ativacaoPendente)
            ExecutaComRelatorio([this] { FormActivate(); });
    });
}

bool TMainFrm::event(QEvent *evento)
{
    if (evento->type() == QEvent::WindowActivate && m_ativacaoInicial && !m_ativacaoPendente && !m_encerrando) {
        m_ativacaoPendente = true;
        QTimer::singleShot(0, this, [this] {
            m_ativacaoPendente = false;
            ExecutaComRelatorio([this] { FormActivate(); });
        });
    }
    return QMainWindow::event(evento);
}

bool TMainFrm::eventFilter(QObject *objeto, QEvent *evento)
{
    if (objeto == windowHandle() && evento->type() == QEvent::Expose && windowHandle()->isExposed() && !m_colocada) {
        m_colocada = true;
        // Only now is the frame's size known: a window that was to be pulled back onto the screen
        // comes wholly onto it, title bar and borders included.
        if (m_posicaoPedida) {
            const QRect quadro = frameGeometry();
            QList<QRect> telas;
            for (const QScreen *tela : QGuiApplication::screens())
                telas.append(tela->availableGeometry());
            const QPoint alvo = PosicaoNaTela(quadro, telas);
            if (alvo != quadro.topLeft())
                windowHandle()->setFramePosition(alvo);
        }
        if (m_mostrado)
            AtivacaoInicial();
    }
    // Typing into the act list opens it; the key then selects the matching act.
    if (objeto == CB_Atos && evento->type() == QEvent::KeyPress) {
        const QString texto = static_cast<QKeyEvent *>(evento)->text();
        if (!texto.isEmpty() && texto.at(0).isPrint() && CB_Atos->count() > 0 && !CB_Atos->view()->isVisible())
            CB_Atos->showPopup();
    }
    return QMainWindow::eventFilter(objeto, evento);
}

void TMainFrm::FormShow()
{
    if (ForcaFimPrograma) {
        EncerraPrograma();
        return;
    }
    setWindowTitle(QStringLiteral("Tavolin Nerix - Selos Eletrônicos - ")
                   + VersaoArquivo(QCoreApplication::applicationFilePath()));
    // The version check runs on its own thread and is never waited for; it starts once the clerk
    // has logged in and the events of that moment have been handled (FormActivate), so that its
    // libraries and its network work never weigh on the start.
    m_verificacaoPendente = true;
    const ResultadoConexao resultado = ConexaoInicial([] { CarregaDLLSelos(7, TConf.CaminhoServer); });
    if (resultado == ResultadoConexao::EncerraPrograma)
        EncerraPrograma();
}

void TMainFrm::FormActivate()
{
    if (ComSenha || m_encerrando || m_fimPedido || m_emAtivacao || !m_mostrado)
        return;
    // Never a login on top of an open question or window: the window in front keeps the clerk.
    if (QApplication::activeModalWidget())
        return;
    m_emAtivacao = true;
    struct Fim {
        bool &b;
        ~Fim() { b = false; }
    } fim{m_emAtivacao};

    MnuLogoutClick();
    if (!ComSenha) {
        // A login closed by the end asked from outside: the orderly end goes on.
        if (!m_fimPedido)
            EncerraPrograma();
        return;
    }
    AplicaTema();
    CarregaAtos();
    ED_Livro->setFocus();
    const int ultimo = TConf.LastAto;
    CB_Atos->setCurrentIndex(ultimo >= 0 && ultimo < CB_Atos->count() ? ultimo : -1);
    // Queued behind what the login and the theme left to do (the main window's repaint).
    if (m_verificacaoPendente)
        QTimer::singleShot(0, this, [this] { IniciaVerificacao(); });
}

void TMainFrm::MnuLogoutClick()
{
    auto *senha = new TFrmSenha(this);
    lblUsuario->setText(QStringLiteral("Nenhum"));
    senha->exec();
    ComSenha = senha->ComSenha;
    lblUsuario->setText(UsuarioLogado);
    delete senha;
    // The clerk goes on with the next act's book.
    if (ComSenha)
        ED_Livro->setFocus();
}

void TMainFrm::IniciaVerificacao()
{
    if (!m_verificacaoPendente || m_encerrando)
        return;
    m_verificacaoPendente = false;
    TVerificaAtu::Inicia(this, [this](bool nova) { MostraBotaoAtualizacao(nova); });
}

void TMainFrm::EncerraPrograma()
{
    // The window is not closed, so FormClose does not run and nothing is written; the entry ends
    // the event loop once the current handler has returned.
    m_encerrando = true;
    emit fimDoPrograma();
}

void TMainFrm::FimOrdenado()
{
    if (m_fimPedido)
        return;
    m_fimPedido = true;
    // The open question answers as a close would (no), and no new question opens.
    EncerraPerguntas();
    QTimer::singleShot(0, this, [this] { ConcluiFim(); });
}

void TMainFrm::ConcluiFim()
{
    if (m_encerrando) {
        // An early end was already under way (nothing to write).
        QCoreApplication::exit(0);
        return;
    }
    // Wait until the command under way has finished (its seal confirmed or handed back) and
    // every modal window has closed; closing them answers as their Escape would.
    const bool ocupado = !m_mostrado || m_emComando > 0 || QThread::currentThread()->loopLevel() > 1
                         || QApplication::activeModalWidget() || QApplication::activePopupWidget();
    // Something that will not let go (a window of another kind stuck in its own loop) does not
    // keep the program alive: after 10 s it ends all the same.
    if (ocupado && ++m_esperasFim < 500) {
        EncerraPerguntas();
        if (QWidget *menu = QApplication::activePopupWidget())
            menu->close();
        // Ended, not asked to close: a window that asks before closing (the login's "Deseja
        // sair do sistema agora?") would otherwise stay open on the question's no.
        if (QWidget *modal = QApplication::activeModalWidget(); modal && modal != this) {
            if (auto *dialogo = qobject_cast<QDialog *>(modal))
                dialogo->done(QDialog::Rejected);
            else
                modal->close();
        }
        QTimer::singleShot(20, this, [this] { ConcluiFim(); });
        return;
    }
    close();
    QCoreApplication::exit(0);
}

void TMainFrm::closeEvent(QCloseEvent *evento)
{
    if (!m_fechado && !m_encerrando) {
        m_fechado = true;
        ExecutaComRelatorio([this] { FormClose(); });
    }
    evento->accept();
}

void TMainFrm::FormClose()
{
    FinalizaSelos();
    if (DM)
        DM->Desconecta();
    GravaConfiguracao();
}

void TMainFrm::Sair1Click()
{
    close();
}

// ---- Themes ----

void TMainFrm::MarcaTema(QAction *entrada)
{
    MnuTema0->setChecked(false);
    for (QAction *a : MnuTemas)
        a->setChecked(false);
    entrada->setChecked(true);
}

void TMainFrm::AplicaTema()
{
    Temas::DefineTema(TConf.Tema);
    QAction *marcar = MnuTema0;
    for (QAction *a : MnuTemas) {
        if (a->text() == TConf.Tema) {
            marcar = a;
            break;
        }
    }
    MarcaTema(marcar);
}

void TMainFrm::MnuTema1Click(QAction *entrada)
{
    TConf.Tema = RemoveCaractere(QLatin1Char('&'), entrada->text());
    Temas::DefineTema(TConf.Tema);
    MarcaTema(entrada);
    GravaConfiguracao();
}

void TMainFrm::MnuTema0Click()
{
    Temas::DefineTema(Temas::Windows);
    TConf.Tema = Temas::Windows;
    MarcaTema(MnuTema0);
    GravaConfiguracao();
}

// ---- Commands ----

namespace {
// Marks a seal command under way: the orderly end waits for it.
struct EmComando {
    int &n;
    explicit EmComando(int &contador) : n(contador) { ++n; }
    ~EmComando() { --n; }
};
}  // namespace

void TMainFrm::BtnSelaLivroClick()
{
    const EmComando marca(m_emComando);
    SelaLivro(*this, SeloAtual);
}

void TMainFrm::BtnSelaCertClick()
{
    const EmComando marca(m_emComando);
    SelaCertidao(*this, SeloAtual);
}

bool TMainFrm::confereLogin()
{
    if (m_encerrando || m_fimPedido)
        return false;
    if (ComSenha)
        return true;
    // Nobody logged in (a logout whose login was cancelled): the login the window's activation
    // would have asked for; the command itself does not run.
    FormActivate();
    return false;
}

bool TMainFrm::RegistraAto()
{
    return ::RegistraAto(*this, SeloAtual);
}

void TMainFrm::BtnClipClick()
{
    GravaConfiguracao();
}

void TMainFrm::CadastrodeUsurios1Click()
{
    auto *cadastro = new TFrmCadUsu(this);
    cadastro->exec();
    delete cadastro;
}

void TMainFrm::Especificarservidor1Click()
{
    EspecificaServidor();
}

void TMainFrm::MnuResolucaoClick()
{
    ::MnuResolucaoClick(this);
}

void TMainFrm::MnuImpressaoLivroClick()
{
    ::PosicionaSelo(false, AmostraSelo);
}

void TMainFrm::MnuImpressaoCertidaoClick()
{
    ::PosicionaSelo(true, AmostraSelo);
}

void TMainFrm::MnuConsultaSelosClick()
{
    if (!confereLogin())
        return;
    QStringList atos;
    for (int i = 0; i < CB_Atos->count(); ++i)
        atos << CB_Atos->itemText(i);
    auto *consulta = new TFrmConsultaSelos(*this, atos, this);
    consulta->exec();
    delete consulta;
}

void TMainFrm::CarregaAtos()
{
    ::CarregaAtos(CB_Atos);
    // The act list keeps its items in alphabetical order, whatever order the database's collation
    // gives (it puts lower case and accented initials after Z); the index saved with each act is
    // the position in this order.
    QStringList atos;
    for (int i = 0; i < CB_Atos->count(); ++i)
        atos << CB_Atos->itemText(i);
    QCollator ordem{QLocale(QLocale::Portuguese, QLocale::Brazil)};
    ordem.setCaseSensitivity(Qt::CaseInsensitive);
    QStringList ordenados = atos;
    std::stable_sort(ordenados.begin(), ordenados.end(),
                     [&ordem](const QString &a, const QString &b) { return ordem.compare(a, b) < 0; });
    if (ordenados == atos)
        return;
    CB_Atos->clear();
    CB_Atos->addItems(ordenados);
    CB_Atos->setCurrentIndex(0);
}

void TMainFrm::BtnAtuClick()
{
    if (AbreAtualizacao(QStringLiteral("TAVOLIN.Ver"), QStringLiteral("TAVOLIN.ZIP"))
        && AplicaAtualizacao(QCoreApplication::applicationFilePath()))
        EncerraPrograma();
}

void TMainFrm::MostraBotaoAtualizacao(bool mostra)
{
    BtnAtu->setVisible(mostra);
    BtnAtu->setEnabled(mostra);
}

QString TMainFrm::TipoDoAto() const
{
    return ::TipoDoAto(descricaoAto());
}

QString TMainFrm::descricaoAto() const
{
    return CB_Atos->currentIndex() < 0 ? QString() : CB_Atos->currentText();
}

QString TMainFrm::CodigoCobranca() const
{
    return ::CodigoCobranca(RG_Cobranca->itemIndex());
}

// ---- EstadoJanela ----

bool TMainFrm::usaAreaTransferencia() const
{
    return BtnClip->isChecked();
}

void TMainFrm::defineUsaAreaTransferencia(bool usa)
{
    (usa ? BtnClip : BtnPrn)->setChecked(true);
}

int TMainFrm::atoSelecionado() const
{
    return CB_Atos->currentIndex();
}

int TMainFrm::presetCertidao() const
{
    return RG_LocalPrnCert->itemIndex();
}

void TMainFrm::definePresetCertidao(int indice)
{
    RG_LocalPrnCert->setItemIndex(indice);
}

int TMainFrm::presetLivro() const
{
    return RG_LocalPrnLivro->itemIndex();
}

void TMainFrm::definePresetLivro(int indice)
{
    RG_LocalPrnLivro->setItemIndex(indice);
}

QPoint TMainFrm::posicaoJanela() const
{
    // Until the window system has placed the window, its frame is not known and the window is not
    // where it was asked to be yet: the position asked for is the one to keep.
    if (m_posicaoPedida && !m_colocada)
        return *m_posicaoPedida;
    return frameGeometry().topLeft();
}

void TMainFrm::definePosicaoJanela(const QPoint &p)
{
    QList<QRect> telas;
    for (const QScreen *tela : QGuiApplication::screens())
        telas.append(tela->availableGeometry());
    const QPoint alvo = PosicaoNaTela(QRect(p, frameGeometry().size()), telas);
    m_posicaoPedida = alvo;
    // The position is the frame's (its title bar included), also before the window system has
    // told the frame's size; and it is applied even when it is the one the window has already,
    // so the window manager does not choose a place of its own. The widget is moved first, so
    // that showing it finds its place already set and does not place the window again (that
    // would make the position the inside area's).
    move(alvo);
    if (QWindow *janela = windowHandle())
        janela->setFramePosition(alvo);
}

// ---- JanelaSelo ----

void TMainFrm::escondeTraslado()
{
    lblTraslado->hide();
    img->hide();
}

void TMainFrm::defineTextoTraslado(const QString &texto)
{
    lblTraslado->setText(texto);
}

int TMainFrm::cobrancaSelecionada() const
{
    return RG_Cobranca->itemIndex();
}

QString TMainFrm::textoLivro() const
{
    return ED_Livro->text();
}

QString TMainFrm::textoFolha() const
{
    return ED_Folha->text();
}

QString TMainFrm::textoTermo() const
{
    return ED_Termo->text();
}

void TMainFrm::defineTextoTermo(const QString &texto)
{
    ED_Termo->setText(texto);
}

void TMainFrm::GeraImagemSelo(const QString &S)
{
    ::GeraImagemSelo(S, img, lblTraslado);
}

bool TMainFrm::ImprimeSelo(bool cert, const QString &selo)
{
    return ::ImprimeSelo(cert, selo);
}

void TMainFrm::RG_LocalPrnLivroClick()
{
    AplicaPresetLivro(RG_LocalPrnLivro->itemIndex());
}

void TMainFrm::RG_LocalPrnCertClick()
{
    AplicaPresetCertidao(RG_LocalPrnCert->itemIndex());
}
