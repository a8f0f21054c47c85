#pragma once
// The resolution dialog TFrmResolucao: sets TConf.ResolucaoSelo, the pixels per inch with which the
// clipboard picture's fonts are scaled (72 to 600).
#include <QDialog>

class QLabel;
class QPushButton;
class QFrame;
class CampoInteiro;

class TFrmResolucao : public QDialog {
    Q_OBJECT
public:
    explicit TFrmResolucao(QWidget *parent = nullptr);

    QLabel *Label1 = nullptr;
    QLabel *Label2 = nullptr;
    CampoInteiro *Resolucao = nullptr;
    QFrame *Panel1 = nullptr;
    QPushButton *BitBtn1 = nullptr;  // OK
    QPushButton *BitBtn2 = nullptr;  // Cancela

    void BitBtn1Click();  // saves (within 72..600) and closes

protected:
    void showEvent(QShowEvent *e) override;

private:
    void Posiciona();
};

// The main window's "Resolução do selo" (MnuResolucaoClick): opens the dialog modally for one use,
// centred on the parent. True when OK saved a value.
bool MnuResolucaoClick(QWidget *parent);
