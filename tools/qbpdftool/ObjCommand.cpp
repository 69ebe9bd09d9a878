/*
 * Prints a single object of a PDF file, chosen by number and generation, either as PDF syntax or
 * as a stream's decoded bytes. The lookup goes through the file's own cross-reference data first
 * and through a repaired document only if that fails. Engine exceptions are turned into
 * ToolFailure on the way, and that is what sets off the second attempt.
 */
#include "ToolCommand.h"
#include "ToolDocument.h"

#include <QBPDFKit/document/QBPDFDocument.h>
#include <QBPDFKit/objects/QBPDFObjectStream.h>
#include <QBPDFKit/support/QBPDFException.h>
#include <QBPDFKit/codecs/QBPDFLazyData.h>

namespace {

quint32 numberArgument(const QString &text, const char *what)
{
    bool ok = false;
    const uint value = text.toUInt(&ok);
    // The conversion fails for "-1", "1.5" and anything above 4294967295, so each of these is a
    // usage error.
    if (!ok)
        throw ToolUsageError{QStringLiteral("%1 must be a non-negative integer").arg(QLatin1String(what))};
    return value;
}

struct ReadObject
{
    // Kept beside the object so that the document lives for as long as the caller works with the
    // object.
    std::shared_ptr<QBPDFDocument> document;
    QBPDFObjectPtr object;
};

ReadObject readObject(const std::shared_ptr<QBPDFDocument> &document, quint32 number, quint32 generation)
{
    try {
        return {document, document->objectWithNumber(number, generation, true)};
    } catch (const qbpdf::NamedException &failure) {
        throw ToolFailure{failure.reason()};
    }
}

// The object as the file has it; when the file's cross-reference data lead astray, as the
// repair that opening makes finds it.
ReadObject fileObject(const QString &path, quint32 number, quint32 generation)
{
    try {
        // Only a thrown ToolFailure leads to the repaired document. A null object is returned as
        // it is, and a failure of the second attempt reaches the caller.
        return readObject(documentWithCrossReferences(path), number, generation);
    } catch (const ToolFailure &) {
        return readObject(repairedDocumentWithCrossReferences(path), number, generation);
    }
}

// The object written back as the engine writes it; with --decoded, a stream's decoded data.
int runObj(const QStringList &given)
{
    QStringList arguments = given;
    const QString generationText = ToolArgs::takeOption(arguments, QStringLiteral("--gen"));
    const bool decoded = ToolArgs::takeFlag(arguments, QStringLiteral("--decoded"));
    ToolArgs::expectPositional(arguments, 2);
    const quint32 number = numberArgument(arguments[1], "NUM");
    // Without --gen the generation is 0.
    const quint32 generation = generationText.isEmpty() ? 0 : numberArgument(generationText, "G");
    const auto [document, object] = fileObject(arguments[0], number, generation);
    // A result that is still a reference has no content of its own to print, so it counts as not
    // found, like null.
    if (!object || object->objectType() == QBPDFObjectTypeReference)
        throw ToolFailure{QStringLiteral("object %1 %2 not found").arg(number).arg(generation)};
    if (!decoded) {
        writeStdout(object->directObject());
        writeStdout("\n");
        return 0;
    }
    const auto stream = std::dynamic_pointer_cast<QBPDFObjectStream>(object);
    if (!stream)
        throw ToolFailure{QStringLiteral("object %1 %2 is not a stream").arg(number).arg(generation)};
    // No newline follows here, unlike above: the output is exactly the decoded bytes and can be
    // redirected to a file.
    writeStdout(stream->decodedData()->data());
    return 0;
}

const ToolCommand objCommand("obj", "obj FILE NUM [--gen G] [--decoded]", runObj, ToolCommand::Needs::PdfOnly);

}
