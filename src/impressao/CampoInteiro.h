#pragma once
// A whole-number field with up and down arrows: digits only; a value put in by the program is
// brought within the limits at once, a typed one when the field loses the focus (or is read);
// an empty text counts as the minimum.
#include <QSpinBox>

class CampoInteiro : public QSpinBox {
    Q_OBJECT
public:
    explicit CampoInteiro(int minimo, int maximo, QWidget *parent = nullptr);
    int minimo() const { return m_min; }
    int maximo() const { return m_max; }
    // The typed text brought within the limits (what the field holds after losing the focus).
    int valorLimitado() const;
    void defineValor(int v);  // brought within the limits

    QValidator::State validate(QString &texto, int &pos) const override;
    void fixup(QString &texto) const override;
    void stepBy(int passos) override;

protected:
    int valueFromText(const QString &texto) const override;
    StepEnabled stepEnabled() const override;
    void focusOutEvent(QFocusEvent *e) override;

private:
    int m_min;
    int m_max;
};
