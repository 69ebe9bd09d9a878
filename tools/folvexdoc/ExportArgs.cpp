/*
 * Takes shared options out of an argument list and turns them into checked values. The functions
 * that remove an option change the caller's list, so what is left can then be checked as
 * positional arguments. Page ranges are counted from 1 in the text and from 0 in the results.
 */
#include "ExportArgs.h"

#include "DocCommand.h"

#include "model/document/RZPDFDocument.h"

#include <QRegularExpression>

namespace ExportArgs {

std::optional<QList<qint64>> pageIndexes(const QString &text, const RZPDFDocument &document)
{
    if (text.isEmpty())
        return std::nullopt;
    // The anchors make the whole text match: "3" leaves the second capture empty, "3-5" fills
    // both, and "3-" is rejected.
    static const QRegularExpression range(QStringLiteral("^(\\d+)(?:-(\\d+))?$"));
    const QRegularExpressionMatch match = range.match(text);
    // A failed match leaves the captures empty, and they read as 0. A number too large for the
    // type also reads as 0, so the range test below rejects both.
    const qint64 first = match.captured(1).toLongLong();
    const qint64 last = match.captured(2).isEmpty() ? first : match.captured(2).toLongLong();
    if (!match.hasMatch() || first < 1 || last < first)
        throw DocUsageError{QStringLiteral("--pages takes N or N-M, from 1")};
    // Checking the last page is enough because the first is not above it. With enough pages, "2-4"
    // gives the indexes 1, 2 and 3.
    if (last > document.pageCount())
        throw DocFailure{QStringLiteral("The document has no page %1.").arg(last)};
    QList<qint64> indexes;
    for (qint64 number = first; number <= last; ++number)
        indexes.append(number - 1);
    return indexes;
}

QString takeOutput(QStringList &arguments, const char *usage)
{
    const QString output = DocArgs::takeOption(arguments, QStringLiteral("-o"));
    if (output.isEmpty())
        throw DocUsageError{QStringLiteral("-o OUT is needed: folvexdoc %1").arg(QLatin1String(usage))};
    return output;
}

int takeChoice(QStringList &arguments, const QString &name, const QList<int> &allowed, int fallback)
{
    const QString text = DocArgs::takeOption(arguments, name);
    if (text.isEmpty())
        return fallback;
    bool read = false;
    const int value = text.toInt(&read);
    if (!read || !allowed.contains(value)) {
        QStringList names;
        for (const int choice : allowed)
            names.append(QString::number(choice));
        throw DocUsageError{QStringLiteral("%1 takes %2").arg(name, names.join(QStringLiteral(", ")))};
    }
    return value;
}

QList<qsizetype> pageIndexesOrAll(const QString &range, const RZPDFDocument &document)
{
    QList<qsizetype> indexes;
    if (range.isEmpty()) {
        for (qsizetype index = 0; index < document.pageCount(); ++index)
            indexes.append(index);
        return indexes;
    }
    for (const qint64 index : pageIndexes(range, document).value_or(QList<qint64>()))
        indexes.append(qsizetype(index));
    return indexes;
}

std::optional<QRectF> takeRect(QStringList &arguments, const QString &name)
{
    const qsizetype at = arguments.indexOf(name);
    if (at < 0)
        return std::nullopt;
    QList<double> corners;
    // Reading stops after four numbers or at the first word that is not one. A short list then
    // becomes an empty rectangle, which the validity test rejects.
    for (qsizetype index = at + 1; index < arguments.size() && corners.size() < 4; ++index) {
        bool read = false;
        corners.append(arguments.at(index).toDouble(&read));
        if (!read)
            break;
    }
    const QRectF rect = corners.size() == 4 ? QRectF(QPointF(corners[0], corners[1]), QPointF(corners[2], corners[3]))
                                            : QRectF();
    // A QRectF is valid only with a width and height above 0, so this one test also enforces the
    // order of the corners.
    if (!rect.isValid())
        throw DocUsageError{QStringLiteral("%1 takes X0 Y0 X1 Y1 with X0 < X1 and Y0 < Y1").arg(name)};
    // Five words go: the option name and its four numbers.
    arguments.remove(at, 5);
    return rect;
}

} // namespace ExportArgs
