/*
 * Extracts colour, font name and font size from the style strings of a text box. The default
 * appearance is split into operators with their operands by operationsOf, and
 * fromDefaultAppearance then searches that list for a colour operator and for Tf. The default
 * style and rich text are not tokenized: they are scanned for a hash mark, and colorFromHex reads
 * the digits after it. Values that cannot be read leave the result empty.
 */
#include "annotations/FreeTextStyle.h"

#include "content/ContentTokenizer.h"

#include <QBPDFKit/fonts/QBPDFFont.h>
#include <QBPDFKit/syntax/QBPDFUtilities.h>

#include <QList>

#include <cctype>
#include <cmath>

namespace qbpdf {

namespace {

// Holds views, not copies, so the content it was read from must outlive it.
struct Operation
{
    QByteArrayView name;
    QList<QByteArrayView> operands;
};

// The operations of a content fragment, each with the operands just before it.
QList<Operation> operationsOf(QByteArrayView content)
{
    QList<Operation> operations;
    QList<QByteArrayView> operands;
    ContentTokenizer tokenizer(content);
    while (const auto token = tokenizer.next()) {
        const QByteArrayView text = content.sliced(token->start, token->length);
        // A candidate that starts with a number character counts as an operand. Each operator
        // takes what has gathered since the previous one; operands after the last operator are
        // dropped.
        if (token->isOperatorCandidate && !QBPDFIsNumChar(text.front())) {
            operations.append({text, operands});
            operands.clear();
        } else {
            operands.append(text);
        }
    }
    return operations;
}

std::optional<double> numberOf(QByteArrayView token)
{
    bool ok = false;
    const double value = token.toByteArray().toDouble(&ok);
    return ok && std::isfinite(value) ? std::optional<double>(value) : std::nullopt;
}

// Takes the operands nearest the operator: "9 1 0 0 rg" uses 1 0 0. Too few operands, or one that
// is not a number, give no colour. `count` must be 1, 3 or 4.
std::optional<QBPDFColor> deviceColor(const QList<QByteArrayView> &operands, qsizetype count)
{
    if (operands.size() < count)
        return std::nullopt;
    QList<double> values;
    for (const QByteArrayView operand : operands.last(count)) {
        const auto value = numberOf(operand);
        if (!value)
            return std::nullopt;
        values.append(*value);
    }
    switch (count) {
    case 1:
        return QBPDFColor::colorWithWhite(values[0]);
    case 3:
        return QBPDFColor::colorWithRed(values[0], values[1], values[2]);
    default:
        return QBPDFColor::colorWithCyan(values[0], values[1], values[2], values[3]);
    }
}

// Reads at most six digits: "FF8000" gives red 255/255, green 128/255 and blue 0. The test for
// values below 128 comes first because isxdigit is undefined for arguments outside the range of
// unsigned char.
std::optional<QBPDFColor> colorFromHex(QStringView text)
{
    qsizetype length = 0;
    while (length < std::min<qsizetype>(6, text.size()) && text[length].unicode() < 128 && isxdigit(text[length].unicode()))
        ++length;
    if (length == 0)
        return std::nullopt;
    const uint value = text.first(length).toUInt(nullptr, 16);
    return QBPDFColor::colorWithRed(((value >> 16) & 0xff) / 255.0, ((value >> 8) & 0xff) / 255.0, (value & 0xff) / 255.0);
}

}

FreeTextStyle FreeTextStyle::fromDefaultAppearance(const QString &text)
{
    // The operations point into these bytes, so they must live until the method returns.
    const QByteArray bytes = text.toLatin1();
    const QList<Operation> operations = operationsOf(bytes);
    FreeTextStyle style;
    // The order here decides, not the order in the text: "1 0 0 rg 0 g" gives the grey. The search
    // ends at the first operator present, even if its operands yield no colour.
    const std::pair<QByteArrayView, qsizetype> colorOperators[] = {{"g", 1}, {"rg", 3}, {"k", 4}};
    for (const auto &colorOperator : colorOperators) {
        const QByteArrayView name = colorOperator.first;
        const auto found = std::find_if(operations.cbegin(), operations.cend(), [name](const Operation &op) { return op.name == name; });
        if (found != operations.cend()) {
            style.color = deviceColor(found->operands, colorOperator.second);
            break;
        }
    }
    const auto font = std::find_if(operations.cbegin(), operations.cend(), [](const Operation &op) { return op.name == "Tf"; });
    if (font == operations.cend())
        return style;
    const auto name = std::find_if(font->operands.crbegin(), font->operands.crend(),
                                   [](QByteArrayView operand) { return operand.startsWith('/'); });
    if (name == font->operands.crend())
        return style;
    // Names escape their special bytes as #XX.
    const QByteArray nameBytes = QByteArray::fromPercentEncoding(name->sliced(1).toByteArray(), '#');
    style.fontName = QBPDFFont::regularName(QString::fromUtf8(nameBytes));
    // The iterator runs backwards, so std::prev is the operand after the name: for "/Helv 12 Tf"
    // it is 12. A name that comes last has no size.
    if (name != font->operands.crbegin())
        style.fontSize = numberOf(*std::prev(name));
    return style;
}

std::optional<QBPDFColor> FreeTextStyle::colorFromDefaultStyle(const QString &text)
{
    for (qsizetype hash = text.indexOf(u'#'); hash >= 0; hash = text.indexOf(u'#', hash + 1)) {
        if (const auto color = colorFromHex(QStringView(text).sliced(hash + 1)))
            return color;
    }
    return std::nullopt;
}

std::optional<QBPDFColor> FreeTextStyle::colorFromRichText(const QString &text)
{
    static const QString marker = QStringLiteral("color:#");
    // A match at 0 must end the loop: lastIndexOf takes -1 as the last character and would start
    // over from the end.
    for (qsizetype at = text.lastIndexOf(marker); at >= 0; at = at > 0 ? text.lastIndexOf(marker, at - 1) : -1) {
        if (const auto color = colorFromHex(QStringView(text).sliced(at + marker.size())))
            return color;
    }
    return std::nullopt;
}

}
