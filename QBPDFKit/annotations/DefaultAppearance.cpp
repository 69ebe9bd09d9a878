/*
 * Reads the colour and the font out of a PDF default appearance string such as "0 g /Helv 12 Tf",
 * and writes such operators back. `parse` runs parseColor and parseFont over the same text, and
 * both report the character range of their operator next to its value. To change one of them, a
 * caller builds new text with colorOperator or fontOperator and hands it to `replaced` with the
 * matching range.
 */
#include <QBPDFKit/annotations/DefaultAppearance.h>

#include <QBPDFKit/fonts/QBPDFFont.h>

#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace qbpdf {

namespace {

struct ColorOperator
{
    QString text;
    int operands;
};

// A number at the start of `text` after blanks; 0 when none is there.
double scanNumber(QStringView text)
{
    static const QRegularExpression number(u"^\\s*([+-]?(?:\\d+\\.?\\d*|\\.\\d+))"_s);
    const auto match = number.match(text.toString());
    return match.hasMatch() ? match.captured(1).toDouble() : 0;
}

QBPDFColor colorOf(const QList<double> &values)
{
    if (values.size() == 1)
        return QBPDFColor::colorWithWhite(values[0]);
    if (values.size() == 3)
        return QBPDFColor::colorWithRed(values[0], values[1], values[2]);
    // Any other count is read as four values, so the list must hold four by then; the operator
    // table in parseColor sees to that.
    return QBPDFColor::colorWithCyan(values[0], values[1], values[2], values[3]);
}

// No operator: an empty range, or the one leading blank.
DefaultAppearance::Range emptyRange(const QString &text)
{
    return {0, text.startsWith(u' ') ? 1 : 0};
}

// One more character when a blank follows the operator.
qsizetype withFollowingBlank(const QString &text, qsizetype end)
{
    return end < text.size() && text.at(end) == u' ' ? end + 1 : end;
}

void parseColor(const QString &text, DefaultAppearance &appearance)
{
    static const ColorOperator operators[] = {{u" g"_s, 1}, {u" rg"_s, 3}, {u" k"_s, 4}};
    // The table's order decides, not the order in the text: a " g" found anywhere wins over an "
    // rg" before it.
    for (const ColorOperator &op : operators) {
        const qsizetype at = text.indexOf(op.text);
        if (at < 0)
            continue;
        // Operands from right to left, each after the last blank before the previous one.
        QList<double> values(op.operands, 0);
        qsizetype limit = at;
        bool blankFound = false;
        for (int i = op.operands - 1; i >= 0; --i) {
            // At limit 0 the index would be -1, which lastIndexOf takes as the end of the text.
            // The guard lets operands that are missing read as 0 instead.
            const qsizetype blank = limit > 0 ? text.lastIndexOf(u' ', limit - 1) : -1;
            blankFound = blank >= 0;
            const qsizetype start = blankFound ? blank : 0;
            values[i] = scanNumber(QStringView(text).sliced(start, limit - start));
            limit = start;
        }
        // In "/Helv 12 Tf 1 0 0 rg" the last blank found is at 11, so the range starts at 12 and
        // that blank stays with the font's range.
        const qsizetype begin = blankFound ? limit + 1 : 0;
        const qsizetype end = withFollowingBlank(text, at + op.text.size());
        appearance.colorRange = {begin, end - begin};
        appearance.color = colorOf(values);
        return;
    }
    appearance.colorRange = emptyRange(text);
}

void parseFont(const QString &text, DefaultAppearance &appearance)
{
    const qsizetype op = text.indexOf(u" Tf"_s);
    const qsizetype slash = op > 0 ? text.lastIndexOf(u'/', op - 1) : -1;
    if (slash < 0) {
        appearance.fontRange = emptyRange(text);
        return;
    }
    // For "0 g /Helv 12 Tf" the slash is at 4, the name ends at 9 and the operator starts at 12:
    // the name comes from "Helv", the size from " 12", and the range is {4, 11}.
    qsizetype nameEnd = text.indexOf(u' ', slash);
    if (nameEnd < 0 || nameEnd > op)
        nameEnd = op;
    appearance.fontName = QBPDFFont::regularName(text.mid(slash + 1, nameEnd - slash - 1));
    appearance.fontSize = scanNumber(QStringView(text).sliced(nameEnd, op - nameEnd));
    const qsizetype end = withFollowingBlank(text, op + 3);
    appearance.fontRange = {slash, end - slash};
}

}

DefaultAppearance DefaultAppearance::parse(const QString &text)
{
    DefaultAppearance appearance;
    parseColor(text, appearance);
    parseFont(text, appearance);
    return appearance;
}

QString DefaultAppearance::colorOperator(const QBPDFColor &color)
{
    return QString::asprintf("%f %f %f rg ", color.red(), color.green(), color.blue());
}

QString DefaultAppearance::fontOperator(const QString &pdfName, double size)
{
    // The two-argument arg fills both places in one pass, so a "%2" inside the name is not
    // replaced in turn.
    return u"/%1 %2 Tf "_s.arg(pdfName, QString::asprintf("%g", size));
}

QString DefaultAppearance::replaced(const QString &text, Range &range, const QString &replacement)
{
    const qsizetype location = qMin(range.location, text.size());
    const qsizetype length = qMin(range.length, text.size() - location);
    // The range now covers the new text and can be used for the next replacement. Ranges of other
    // operators in the same text are not moved here.
    range = {location, replacement.size()};
    return QString(text).replace(location, length, replacement);
}

}
