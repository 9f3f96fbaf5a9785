#include "app/ui/textlimit.h"

#include "app/ui/messages.h"

#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <QValidator>

#include <algorithm>
#include <utility>

namespace TextLimit {

const char *const kCountName = "textLimitCount";

int characterCount(const QString &text)
{
    int n = 0;
    for (qsizetype i = 0; i < text.size(); ++i, ++n)
        if (text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
            ++i;
    return n;
}

QString leftCharacters(const QString &text, int characters)
{
    qsizetype i = 0;
    for (int n = 0; n < characters && i < text.size(); ++n)
        i += text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate() ? 2 : 1;
    return text.left(i);
}

QString cutWarning(const QString &field, int characters)
{
    const QString lead = field.isEmpty() ? QString() : QLatin1Char('[') + field + QLatin1Char(']');
    return lead + QStringLiteral("最多只能输入%1个字，多出的部分已去掉！").arg(characters);
}

namespace {
// Cuts what is typed or pasted to the limit instead of refusing it whole, as
// the box's own limit does, and remembers that it cut.
class CharacterLimit : public QValidator
{
public:
    CharacterLimit(int characters, QObject *parent) : QValidator(parent), m_characters(characters) {}

    State validate(QString &input, int &pos) const override
    {
        if (characterCount(input) > m_characters) {
            input = leftCharacters(input, m_characters);
            pos = std::min(pos, int(input.size()));
            m_cut = true;
        }
        return Acceptable;
    }

    // Whether the change under way was cut; asking forgets it. (The box
    // validates the cut text once more, so validating cannot forget it.)
    bool takeCut() { return std::exchange(m_cut, false); }

private:
    int m_characters;
    mutable bool m_cut = false;
};

// The count at the right end of the box, inside its frame, clear of the text.
class Count : public QObject
{
public:
    Count(QLineEdit *edit, int characters) : QObject(edit), m_edit(edit), m_characters(characters)
    {
        m_label = new QLabel(edit);
        m_label->setObjectName(QLatin1String(kCountName));
        m_label->setAttribute(Qt::WA_TransparentForMouseEvents);
        m_label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        QFont small = m_label->font();
        small.setPointSizeF(small.pointSizeF() * 0.85);
        m_label->setFont(small);
        edit->installEventFilter(this);
        connect(edit, &QLineEdit::textChanged, this, &Count::show);
        show();
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_edit &&
            (event->type() == QEvent::Resize || event->type() == QEvent::Show ||
             event->type() == QEvent::StyleChange || event->type() == QEvent::FontChange))
            place();
        return QObject::eventFilter(watched, event);
    }

private:
    void show()
    {
        m_label->setText(QStringLiteral("%1/%2").arg(characterCount(m_edit->text())).arg(m_characters));
    }

    void place()
    {
        const QString widest = QStringLiteral("%1/%1").arg(m_characters);
        const int width = m_label->fontMetrics().horizontalAdvance(widest) + 2;
        constexpr int kGap = 5;
        m_label->setGeometry(m_edit->width() - width - kGap, 0, width, m_edit->height());
        const QMargins margins = m_edit->textMargins();
        if (margins.right() != width + kGap)
            m_edit->setTextMargins(margins.left(), margins.top(), width + kGap, margins.bottom());
    }

    QLineEdit *m_edit;
    QLabel *m_label;
    int m_characters;
};
} // namespace

void apply(Messages &messages, QLineEdit *edit, int characters, const QString &field)
{
    // The box's own limit (in UTF-16 units) would cut a long paste silently
    // before the validator sees it: only the validator limits.
    edit->setMaxLength(32767);
    auto *limit = new CharacterLimit(characters, edit);
    edit->setValidator(limit);
    edit->setToolTip(QStringLiteral("最多%1个字").arg(characters));
    new Count(edit, characters);
    // Only the operator's own typing and pasting is cut with a word; the box
    // is left to finish its change before the warning shows.
    QObject::connect(edit, &QLineEdit::textEdited, limit, [&messages, limit, field, characters, edit] {
        if (!limit->takeCut())
            return;
        QTimer::singleShot(
            0, edit, [&messages, field, characters] { messages.warning(cutWarning(field, characters)); });
    });
    // The box says textEdited (the operator's change) before textChanged (any
    // change), so this forgets a cut of a text the program set.
    QObject::connect(edit, &QLineEdit::textChanged, limit, [limit] { limit->takeCut(); });
}

} // namespace TextLimit
