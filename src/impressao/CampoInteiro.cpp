/*
 * A spin box whose limits are kept by this class rather than by QSpinBox. The base range only caps
 * how many digits can be typed, and validate admits bare digits only. valorLimitado clamps the
 * typed text whenever the field is stepped, asked for its arrow state, or left.
 */
#include "CampoInteiro.h"

#include <QFocusEvent>
#include <QLineEdit>

namespace {
// Typed text may go beyond the limits until the field is left, as long as it is digits.
constexpr int MaximoDigitos = 9;
}

CampoInteiro::CampoInteiro(int minimo, int maximo, QWidget *parent) : QSpinBox(parent), m_min(minimo), m_max(maximo)
{
    // The spin box itself accepts any typed number; the limits are applied by this class.
    QSpinBox::setRange(0, 999999999);
    setSingleStep(1);
    setCorrectionMode(QAbstractSpinBox::CorrectToNearestValue);
    setKeyboardTracking(true);
    setValue(m_min);
}

int CampoInteiro::valorLimitado() const
{
    bool ok = false;
    const int v = text().trimmed().toInt(&ok);
    if (!ok)
        return m_min;
    // With limits 1 and 10, "25" gives 10 and unparsable text gives 1.
    return qBound(m_min, v, m_max);
}

void CampoInteiro::defineValor(int v) { setValue(qBound(m_min, v, m_max)); }

QValidator::State CampoInteiro::validate(QString &texto, int &) const
{
    if (texto.isEmpty())
        return QValidator::Intermediate;
    // Nine digits at most, so any accepted text fits the base range and an int. Signs are
    // rejected, so a negative value cannot be typed.
    if (texto.size() > MaximoDigitos)
        return QValidator::Invalid;
    for (const QChar c : texto)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return QValidator::Invalid;
    return QValidator::Acceptable;
}

void CampoInteiro::fixup(QString &texto) const
{
    if (texto.isEmpty())
        texto = QString::number(m_min);
}

int CampoInteiro::valueFromText(const QString &texto) const
{
    bool ok = false;
    const int v = texto.trimmed().toInt(&ok);
    return ok ? v : m_min;
}

void CampoInteiro::stepBy(int passos)
{
    // Steps from the clamped typed value: with maximum 10 and "25" typed, one step up gives 10.
    setValue(qBound(m_min, valorLimitado() + passos, m_max));
    selectAll();
}

QAbstractSpinBox::StepEnabled CampoInteiro::stepEnabled() const
{
    const int v = valorLimitado();
    StepEnabled e = StepNone;
    if (v < m_max)
        e |= StepUpEnabled;
    if (v > m_min)
        e |= StepDownEnabled;
    return e;
}

void CampoInteiro::focusOutEvent(QFocusEvent *e)
{
    QSpinBox::focusOutEvent(e);
    // The base handling runs first, then the text is clamped; an empty field becomes the minimum.
    setValue(valorLimitado());
}
