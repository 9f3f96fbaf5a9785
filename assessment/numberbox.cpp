#include "assessment/numberbox.h"

#include "core/numfmt.h"

#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionSpinBox>

NumberBox::NumberBox(QWidget *parent) : QAbstractSpinBox(parent)
{
    setDecimals(2);
    setSingleStep(0.1);
    setCorrectionMode(QAbstractSpinBox::CorrectToPreviousValue);
    lineEdit()->setMaxLength(10);
    connect(lineEdit(), &QLineEdit::textChanged, this, &NumberBox::editTextChanged);
}

void NumberBox::setRange(double minimum, double maximum)
{
    m_min = minimum;
    m_max = std::max(minimum, maximum);
}

void NumberBox::showText(const QString &t)
{
    if (lineEdit()->text() != t)
        lineEdit()->setText(t);
}

void NumberBox::stepBy(int steps)
{
    // The arrows step from what the box holds, or from the bottom of the range
    // when it holds no number, and keep within the range.
    bool ok = false;
    double v = lineEdit()->text().trimmed().toDouble(&ok);
    if (!ok)
        v = m_min;
    v = qBound(m_min, v + steps * m_step, m_max);
    showText(NumFmt::fixed(v, m_decimals));
}

QSize NumberBox::sizeHint() const
{
    ensurePolished();
    // The plain spin box knows no range to measure, so it would be squeezed
    // to its arrows.
    QString widest;
    for (double v : {m_min, m_max}) {
        const QString t = NumFmt::fixed(v, m_decimals);
        if (t.size() > widest.size())
            widest = t;
    }
    const int width = fontMetrics().horizontalAdvance(widest + QStringLiteral("0 ")) + 4;
    QStyleOptionSpinBox option;
    initStyleOption(&option);
    return style()->sizeFromContents(QStyle::CT_SpinBox, &option,
                                     QSize(width, lineEdit()->sizeHint().height()), this);
}

QSize NumberBox::minimumSizeHint() const
{
    return sizeHint();
}

QAbstractSpinBox::StepEnabled NumberBox::stepEnabled() const
{
    bool ok = false;
    const double v = lineEdit()->text().trimmed().toDouble(&ok);
    if (!ok)
        return StepUpEnabled | StepDownEnabled;
    StepEnabled e = StepNone;
    if (v < m_max)
        e |= StepUpEnabled;
    if (v > m_min)
        e |= StepDownEnabled;
    return e;
}

QValidator::State NumberBox::validate(QString &, int &) const
{
    // Whatever is typed stays; the checks come when it is used.
    return QValidator::Acceptable;
}

void NumberBox::fixup(QString &) const {}
