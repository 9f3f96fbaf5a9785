#include "app/ui/textlimit.h"

#include <QLineEdit>
#include <QValidator>

namespace TextLimit {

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

namespace {
// Cuts what is typed or pasted to the limit instead of refusing it whole, as
// the box's own limit does.
class CharacterLimit : public QValidator
{
public:
    CharacterLimit(int characters, QObject *parent) : QValidator(parent), m_characters(characters) {}

    State validate(QString &input, int &pos) const override
    {
        if (characterCount(input) > m_characters) {
            input = leftCharacters(input, m_characters);
            pos = std::min(pos, int(input.size()));
        }
        return Acceptable;
    }

private:
    int m_characters;
};
} // namespace

void apply(QLineEdit *edit, int characters)
{
    // Two units a character at most, so the box's own limit never cuts first.
    edit->setMaxLength(2 * characters);
    edit->setValidator(new CharacterLimit(characters, edit));
}

} // namespace TextLimit
