#include "assessment/numberbox.h"

#include "app/numfmt.h"

#include <QLineEdit>

NumberBox::NumberBox(QWidget *parent) : QDoubleSpinBox(parent)
{
    QLocale c = QLocale::c();
    c.setNumberOptions(QLocale::OmitGroupSeparator | QLocale::RejectGroupSeparator);
    setLocale(c);
    setDecimals(2);
    setSingleStep(0.1);
    lineEdit()->setMaxLength(10);
    connect(lineEdit(), &QLineEdit::textChanged, this, &NumberBox::editTextChanged);
}

QString NumberBox::textFromValue(double value) const
{
    return NumFmt::fixed(value, decimals());
}

void NumberBox::showText(const QString &t)
{
    bool ok = false;
    const double v = t.toDouble(&ok);
    if (ok && v >= minimum() && v <= maximum())
        setValue(v);
    if (text() != t)
        lineEdit()->setText(t);
}
