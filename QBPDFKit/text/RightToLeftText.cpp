#include "text/RightToLeftText.h"

#include <algorithm>

namespace qbpdf {

namespace {

// Below the Hebrew block no character is written right to left.
constexpr char16_t firstRightToLeft = 0x0590;

bool isRightToLeft(QChar character)
{
    if (character.unicode() < firstRightToLeft)
        return false;
    const QChar::Direction direction = character.direction();
    return direction == QChar::DirR || direction == QChar::DirAL;
}

bool isLeftToRight(QChar character)
{
    return character.direction() == QChar::DirL;
}

bool isDigit(QChar character)
{
    const QChar::Direction direction = character.direction();
    return direction == QChar::DirEN || direction == QChar::DirAN;
}

// Turns the run [first, last) around, then each number in it back.
void turnRunAround(QString &text, qsizetype first, qsizetype last)
{
    std::reverse(text.begin() + first, text.begin() + last);
    for (qsizetype i = first; i < last;) {
        if (!isDigit(text.at(i))) {
            ++i;
            continue;
        }
        qsizetype end = i;
        while (end < last && (isDigit(text.at(end)) || text.at(end) == u'.' || text.at(end) == u','))
            ++end;
        // A number does not end in its separator.
        while (end > i + 1 && !isDigit(text.at(end - 1)))
            --end;
        std::reverse(text.begin() + i, text.begin() + end);
        i = end;
    }
}

}

QString RightToLeftText::readingOrder(const QString &shown)
{
    if (std::none_of(shown.cbegin(), shown.cend(), isRightToLeft))
        return shown;
    QString text = shown;
    for (qsizetype i = 0; i < text.size();) {
        if (!isRightToLeft(text.at(i))) {
            ++i;
            continue;
        }
        // The run ends after its last right-to-left letter before a left-to-right one.
        qsizetype lastLetter = i;
        qsizetype end = i;
        for (; end < text.size() && !isLeftToRight(text.at(end)); ++end) {
            if (isRightToLeft(text.at(end)))
                lastLetter = end;
        }
        turnRunAround(text, i, lastLetter + 1);
        i = lastLetter + 1;
    }
    return text;
}

} // namespace qbpdf
