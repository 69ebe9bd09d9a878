// The form commands: list, check, fill and reset the fields through the document's helpers.
#include "DocCommand.h"
#include "OpenedDocument.h"

#include "model/document/RZPDFDocument.h"
#include "model/forms/RZPDFFormField.h"
#include "model/imprints/RZPDFImprint.h"
#include "model/page/RZPDFPage.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// A button's value is the name of its state: shown as the text its #xx escapes spell in UTF-8,
// as the listings show other text (the name may come as the escapes or as their bytes).
QString stateText(const QString &state)
{
    // toLatin1 cannot keep characters above 0xFF, so a name holding one is returned as it is.
    // Otherwise both spellings end as the same bytes: "#C3#A9" and the two characters U+00C3
    // U+00A9 each give C3 A9, shown as "é". A lone U+00E9 gives E9, which is not valid UTF-8, so
    // that name stays unchanged.
    const bool bytesOnly = std::all_of(state.cbegin(), state.cend(), [](QChar c) { return c.unicode() <= 0xFF; });
    const QByteArray bytes = bytesOnly ? QByteArray::fromPercentEncoding(state.toLatin1(), '#') : QByteArray();
    return bytesOnly && bytes.isValidUtf8() ? QString::fromUtf8(bytes) : state;
}

// The value as one line ("-" for none), the items of a list joined with ",", line breaks as \n.
QString valueText(const RZPDFImprint &imprint)
{
    const auto *field = dynamic_cast<const RZPDFFormField *>(&imprint);
    // An object that is not a form field counts as having no value. A value that is present but
    // empty prints as nothing after the "=", which tells it from the "-" of a missing one.
    const std::optional<QVariant> value = field ? field->valueOrNil() : std::nullopt;
    if (!value)
        return u"-"_s;
    QString text = value->typeId() == QMetaType::QStringList ? value->toStringList().join(u',')
                                                             : value->toString();
    if (imprint.kind() == ImprintKind::buttonField)
        text = stateText(text);
    // Backslashes go first: done last, they would double the ones the line-break escapes have just
    // added, and a line break would read as an escaped backslash followed by n.
    return text.replace(u'\\', u"\\\\"_s).replace(u'\n', u"\\n"_s).replace(u'\r', u"\\r"_s);
}

QString fieldLine(qsizetype pageNumber, const RZPDFImprint &imprint)
{
    // The page number goes in alone, then the three texts in one call, which replaces their
    // markers in a single pass. Chained calls would take a "%4" inside a field's name for the
    // marker of the value.
    return u"%1 %2 %3 = %4"_s.arg(pageNumber).arg(imprint.className(), imprint.fieldName().value_or(QString()),
                                                    valueText(imprint));
}

// An absent -o and an empty one both end as a usage error, raised before the callers open the
// document.
QString takeOut(QStringList &arguments, const char *usage)
{
    const QString out = DocArgs::takeOption(arguments, u"-o"_s);
    if (out.isEmpty())
        throw DocUsageError{QString::fromUtf8(usage)};
    return out;
}

int runFields(QStringList arguments, const OpenAnswers &answers)
{
    DocArgs::expectPositional(arguments, 1);
    const OpenedDocument opened = openDocument(arguments.first(), answers);
    const auto pages = opened.document->pages();
    for (qsizetype index = 0; index < pages.size(); ++index) {
        for (const auto &widget : pages.at(index)->widgets())
            writeLine(fieldLine(index + 1, *widget));
    }
    return 0;
}

int runRequired(QStringList arguments, const OpenAnswers &answers)
{
    DocArgs::expectPositional(arguments, 1);
    const OpenedDocument opened = openDocument(arguments.first(), answers);
    const auto unfilled = opened.document->formFieldRequiredAndNotFilled();
    // pageIndexOfImprint counts from 0, the printed page from 1. The command returns 0 either way,
    // so a caller has to read the line to tell "none" from a field.
    writeLine(unfilled ? fieldLine(opened.document->pageIndexOfImprint(*unfilled) + 1, *unfilled) : u"none"_s);
    return 0;
}

int runFill(QStringList arguments, const OpenAnswers &answers)
{
    const QString out = takeOut(arguments, "fill needs -o OUT");
    if (arguments.size() < 2)
        throw DocUsageError{u"fill needs FILE NAME=VALUE…"_s};
    QList<std::pair<QString, QString>> assignments;
    for (const QString &assignment : arguments.mid(1)) {
        // Only the first "=" splits: "a=b=c" gives the name "a" and the value "b=c", "a=" gives an
        // empty value, and "=b" is refused because position 0 leaves no name.
        const qsizetype equals = assignment.indexOf(u'=');
        if (equals <= 0)
            throw DocUsageError{u"not NAME=VALUE: "_s + assignment};
        assignments.append({assignment.left(equals), assignment.mid(equals + 1)});
    }
    const OpenedDocument opened = openDocument(arguments.first(), answers);
    // An unknown name throws before saveDocument is reached, so assignments already made stay in
    // memory and OUT is not written.
    for (const auto &[name, value] : assignments) {
        if (opened.document->widgetsNamed(name).isEmpty())
            throw DocFailure{u"The document has no field named %1."_s.arg(name)};
        opened.document->setFieldName(name, value);
    }
    saveDocument(*opened.document, out);
    return 0;
}

int runResetForm(QStringList arguments, const OpenAnswers &answers)
{
    const QString out = takeOut(arguments, "reset-form needs -o OUT");
    DocArgs::expectPositional(arguments, 1);
    const OpenedDocument opened = openDocument(arguments.first(), answers);
    opened.document->resetForm();
    saveDocument(*opened.document, out);
    return 0;
}

const DocCommand fieldsCommand("fields", "fields FILE", "PAGE CLASS NAME = VALUE per form field", runFields);
const DocCommand requiredCommand("required", "required FILE", "the first required field not filled, or none",
                                 runRequired);
const DocCommand fillCommand("fill", "fill FILE NAME=VALUE… -o OUT", "the fields given their values, saved to OUT",
                             runFill, DocCommand::Needs::Gui);
const DocCommand resetFormCommand("reset-form", "reset-form FILE -o OUT", "every field at its default, saved to OUT",
                                  runResetForm, DocCommand::Needs::Gui);

} // namespace
