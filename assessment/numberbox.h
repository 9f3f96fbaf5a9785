#pragma once

#include <QDoubleSpinBox>

// The length and weight boxes: numbers with a point as decimal separator,
// written with the program's own rounding, at most 10 characters. The text
// may also be set as it stands (a reading from the scale, say).
class NumberBox : public QDoubleSpinBox
{
    Q_OBJECT
public:
    explicit NumberBox(QWidget *parent = nullptr);

    // Shows t: as the value when t is one in range, else as plain text.
    void showText(const QString &t);

signals:
    // Every change of the text, also to one that is not (yet) a valid value;
    // textChanged() of the spin box reports only changes of the value.
    void editTextChanged(const QString &text);

protected:
    QString textFromValue(double value) const override;
};
