#pragma once
// The main window TMainFrm: the act fields, the delivery mode, the two seal commands, the menus
// and themes; start-up (first showing and activation), login gate and shutdown.
#include "config/Configuracao.h"
#include "selo/ComandosSelo.h"

#include <QMainWindow>
#include <QPoint>
#include <QString>

#include <optional>

class QAction;
class QButtonGroup;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QToolButton;
class TRadioGroup;

class TMainFrm : public QMainWindow, public EstadoJanela, public JanelaSelo {
    Q_OBJECT
public:
    // FormCreate.
    explicit TMainFrm(QWidget *parent = nullptr);
    ~TMainFrm() override;

    // Start-up, login gate and shutdown.
    void FormShow();
    void FormActivate();
    void FormClose();
    void MnuLogoutClick();
    void Sair1Click();
    // The end asked from outside (a signal, the session's end): every open question and modal
    // window closed as no, the command under way finished, then FormClose and the end.
    void FimOrdenado();

    // Commands.
    void BtnSelaLivroClick();
    void BtnSelaCertClick();
    void BtnClipClick();
    void CadastrodeUsurios1Click();
    void Especificarservidor1Click();
    void MnuResolucaoClick();
    void MnuImpressaoLivroClick();
    void MnuImpressaoCertidaoClick();
    // The seal history window, for a logged-in clerk only.
    void MnuConsultaSelosClick();

    // Themes.
    void AplicaTema();
    void MnuTema1Click(QAction *entrada);
    void MnuTema0Click();

    void CarregaAtos();
    void MostraBotaoAtualizacao(bool mostra);
    // Opens the update window and, after a download, starts the program's swap.
    void BtnAtuClick();

    // The act type and charge code of the act fields.
    QString TipoDoAto() const;
    QString CodigoCobranca() const;

    // Fields.
    bool ComSenha = false;
    bool ForcaFimPrograma = false;
    QString SeloAtual;

    // True once the program was asked to end without closing the window (database unreachable,
    // login refused): nothing more runs and no settings are written.
    bool Encerrando() const { return m_encerrando; }

    // Controls, named as the clerk's manual names them.
    QWidget *BarraFerramentas = nullptr;
    QToolButton *BtnCadUsu = nullptr;
    QToolButton *BtnCfgResolucao = nullptr;
    QToolButton *BtnLogout = nullptr;
    QToolButton *BtnSair = nullptr;
    QToolButton *BtnAtu = nullptr;
    QLabel *LblUsuarioLogado = nullptr;
    QLabel *lblUsuario = nullptr;
    QPushButton *BtnClip = nullptr;
    QPushButton *BtnPrn = nullptr;
    QButtonGroup *GrupoEntrega = nullptr;
    QLabel *LblAto = nullptr;
    QComboBox *CB_Atos = nullptr;
    QLabel *LblLivro = nullptr;
    QLabel *LblFolha = nullptr;
    QLabel *LblTermo = nullptr;
    QLineEdit *ED_Livro = nullptr;
    QLineEdit *ED_Folha = nullptr;
    QLineEdit *ED_Termo = nullptr;
    QPushButton *BtnSelaLivro = nullptr;
    QPushButton *BtnSelaCert = nullptr;
    QFrame *MolduraSelo = nullptr;
    QLabel *lblTraslado = nullptr;
    QLabel *img = nullptr;
    TRadioGroup *RG_Cobranca = nullptr;
    TRadioGroup *RG_LocalPrnLivro = nullptr;
    TRadioGroup *RG_LocalPrnCert = nullptr;
    QLabel *PainelStatus = nullptr;

    // Menu entries.
    QAction *MnuLogout = nullptr;
    QAction *Sair1 = nullptr;
    QAction *MnuGeraLivro = nullptr;
    QAction *MnuGeraCertidao = nullptr;
    QAction *MnuConsultaSelos = nullptr;
    QAction *Especificarservidor1 = nullptr;
    QMenu *MnuOrigemSelos = nullptr;
    QAction *MnuUsaEstoque = nullptr;
    QAction *MnuUsaReserva = nullptr;
    QAction *CadastrodeUsurios1 = nullptr;
    QAction *MnuResolucao = nullptr;
    QAction *MnuImpressaoLivro = nullptr;
    QAction *MnuImpressaoCertidao = nullptr;
    QMenu *MnuTema = nullptr;
    QAction *MnuTema0 = nullptr;
    QList<QAction *> MnuTemas;  // the six named entries, in menu order

    // EstadoJanela: the main-window state that the settings file keeps.
    bool usaAreaTransferencia() const override;
    void defineUsaAreaTransferencia(bool usa) override;
    int atoSelecionado() const override;
    int presetCertidao() const override;
    void definePresetCertidao(int indice) override;
    int presetLivro() const override;
    void definePresetLivro(int indice) override;
    QPoint posicaoJanela() const override;
    void definePosicaoJanela(const QPoint &pos) override;

    // JanelaSelo: what the seal commands read and change.
    bool confereLogin() override;
    void escondeTraslado() override;
    void defineTextoTraslado(const QString &texto) override;
    QString descricaoAto() const override;
    int cobrancaSelecionada() const override;
    QString textoLivro() const override;
    QString textoFolha() const override;
    QString textoTermo() const override;
    void defineTextoTermo(const QString &texto) override;
    void GeraImagemSelo(const QString &S) override;
    bool ImprimeSelo(bool cert, const QString &selo) override;
    void RG_LocalPrnLivroClick() override;
    void RG_LocalPrnCertClick() override;

    bool RegistraAto();

    // The maker's web address in the status bar.
    static QString EnderecoWeb();

signals:
    // The program is to end without closing the window: the entry stops the event loop.
    void fimDoPrograma();

protected:
    void showEvent(QShowEvent *evento) override;
    void closeEvent(QCloseEvent *evento) override;
    bool event(QEvent *evento) override;
    bool eventFilter(QObject *objeto, QEvent *evento) override;

private:
    void CriaControles();
    void CriaMenus();
    void MarcaTema(QAction *entrada);
    void EncerraPrograma();
    // Runs the first activation once the window is on screen (or after a while without it).
    void AtivacaoInicial();
    void ConcluiFim();
    void IniciaVerificacao();

    bool m_mostrado = false;
    // The version check waits for the first login, so start-up never pays for it.
    bool m_verificacaoPendente = false;
    bool m_emAtivacao = false;
    bool m_ativacaoPendente = false;
    bool m_encerrando = false;
    bool m_fechado = false;
    bool m_ativacaoInicial = false;
    bool m_colocada = false;                // the window system has placed and shown the window
    std::optional<QPoint> m_posicaoPedida;  // the position read from the settings
    bool m_fimPedido = false;
    int m_emComando = 0;
    int m_esperasFim = 0;
};
