/*
 * Prints the property dictionary of one page object as lines of key, type and value, parted by
 * tabs. The object is found by page and number through the shared helpers, its dictionary is read
 * from the engine object behind it, and typed turns each value into a type word and a text.
 * Nothing is changed or saved.
 */
#include "DocCommand.h"
#include "ImprintCommandSupport.h"
#include "OpenedDocument.h"

#include "model/document/RZPDFDocument.h"
#include "model/imprints/RZColorStrings.h"
#include "model/imprints/RZPDFImprint.h"
#include "model/page/RZPDFPage.h"

#include <QBPDFKit/page/QBPDFImprint.h>

namespace {

// The type word and the value text of one dictionary value.
std::pair<QString, QString> typed(const QVariant &value)
{
    // Numbers of different widths share one word, so integer covers signed and unsigned, and real
    // covers float and double.
    switch (value.metaType().id()) {
    case QMetaType::QByteArray: return {QStringLiteral("data"), QString::fromLatin1(value.toByteArray().toHex())};
    case QMetaType::Bool: return {QStringLiteral("bool"), yesNo(value.toBool())};
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong: return {QStringLiteral("integer"), value.toString()};
    case QMetaType::Float:
    // Nine significant digits are enough to tell any two floats apart: a float 0.1 prints as
    // 0.100000001, a double 0.1 as 0.1.
    case QMetaType::Double: return {QStringLiteral("real"), QString::number(value.toDouble(), 'g', 9)};
    case QMetaType::QString: return {QStringLiteral("string"), value.toString()};
    default: break;
    }
    // The colour class is not built into Qt, so its type number is assigned at run time and cannot
    // be a case label.
    if (value.metaType() == QMetaType::fromType<QBPDFColor>())
        return {QStringLiteral("color"), RZColorStrings::colorString(value.value<QBPDFColor>())};
    // Any other type still gets a line, with its C++ type name and a dash for the value.
    return {QString::fromLatin1(value.typeName()), QStringLiteral("-")};
}

// The page object's property dictionary, one entry a line: KEY, TYPE, VALUE.
int runImprintDict(QStringList arguments, const OpenAnswers &answers)
{
    const qsizetype pageNumber = DocArgs::takePageNumber(arguments);
    const auto index = ImprintArgs::takeNumber(arguments, QStringLiteral("--index"));
    DocArgs::expectPositional(arguments, 1);
    if (pageNumber == 0 || !index)
        throw DocUsageError{QStringLiteral("imprint-dict needs --page N and --index I")};
    const OpenedDocument opened = openDocument(arguments.first(), answers);
    const auto imprint = ImprintArgs::imprint(*ImprintArgs::page(*opened.document, pageNumber), qsizetype(*index));
    const auto engine = imprint->pdfImprint();
    // An object without an engine object or dictionary prints nothing and the command still
    // succeeds. The map is ordered by key, which keeps the output in the same order from run to
    // run.
    const QVariantMap dictionary = engine && engine->dictionary() ? *engine->dictionary() : QVariantMap();
    for (auto it = dictionary.cbegin(); it != dictionary.cend(); ++it) {
        const auto [type, text] = typed(it.value());
        writeLine(it.key() + u'\t' + type + u'\t' + text);
    }
    return 0;
}

const DocCommand imprintDictCommand("imprint-dict", "imprint-dict FILE --page N --index I",
                                    "a page object's property dictionary (data as hex)", runImprintDict);

} // namespace
