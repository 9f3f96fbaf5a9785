#pragma once

#include <QAbstractSpinBox>

// The length and weight boxes: a number with a point as decimal separator,
// at most 10 characters, with arrows that step it within the box's range.
// The text is the box's content as it stands: what the operator typed or the
// scale sent is never swapped for another value, also not when the focus
// leaves the box and not when it lies outside the range (the save refuses
// that one).
class NumberBox : public QAbstractSpinBox
{
    Q_OBJECT
public:
    explicit NumberBox(QWidget *parent = nullptr);

    void setRange(double minimum, double maximum);
    double minimum() const { return m_min; }
    double maximum() const { return m_max; }
    void setDecimals(int decimals) { m_decimals = decimals; }
    int decimals() const { return m_decimals; }
    void setSingleStep(double step) { m_step = step; }
    double singleStep() const { return m_step; }

    // Shows t as it stands.
    void showText(const QString &t);

    void stepBy(int steps) override;
    // Room for the widest number of the range with its decimals.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    // Every change of the text.
    void editTextChanged(const QString &text);

protected:
    StepEnabled stepEnabled() const override;
    QValidator::State validate(QString &input, int &pos) const override;
    void fixup(QString &input) const override;

private:
    double m_min = 0;
    double m_max = 99.99;
    int m_decimals = 2;
    double m_step = 1;
};
