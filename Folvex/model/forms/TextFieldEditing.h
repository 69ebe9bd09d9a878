#pragma once

#include <QFont>
#include <QSizeF>
#include <QString>
#include <QtGlobal>
#include <memory>

class QBPDFImprint;

// What a text field allows typed into it and the font size its text is drawn at. The limits come
// from the field's engine widget: its length limit (MaxLen), whether it takes several lines and
// whether its text is sized to fit (a default appearance size of 0). A field sized to fit shrinks
// its font in quarter points down to 5.5 points while the text does not fit and grows it back up
// to the default size while there is room. Needs a QGuiApplication for fonts. Main thread.
class TextFieldEditing
{
public:
    static constexpr double kSmallestSize = 5.5;
    static constexpr double kSizeStep = 0.25;
    static constexpr double kDefaultSize = 12;

    struct Rules
    {
        quint64 maxLength = 0; // 0: no limit
        bool multiline = false;
        bool sizeToFit = false;
        bool password = false;
    };

    // The rules of a text field's engine widget; none (every change allowed) for another object.
    static Rules rulesOf(const std::shared_ptr<QBPDFImprint> &widget);
    // Whether `change` may replace [start, end) of `text`: within the length limit, and without a
    // line break in a single-line field.
    static bool admits(const Rules &rules, const QString &text, qsizetype start, qsizetype end, const QString &change);
    // The size `font` draws `text` at inside `box` (points): from `startSize`, smaller in quarter
    // points while it does not fit (never below 5.5), larger while it has room (never above
    // `largestSize`).
    static double fittedSize(const QString &text, QFont font, double startSize, double largestSize, QSizeF box,
                             bool multiline);
};
