// Feeds arbitrary bytes to the object reader: the lexer at an offset (first byte of the
// input), with parse options (second byte), then every lazy step a caller may take: the
// value of containers, resolution of references through a store filled from "N G obj"
// headers, and the written form. The same bytes are then read as a whole file: its
// cross-reference chain, every object the chain lists and the decoded data of its streams.
// Engine exceptions are expected; crashes and sanitizer reports are not.
#include <QBPDFKit/document/QBPDFDocument.h>
#include <QBPDFKit/objects/QBPDFObject.h>
#include <QBPDFKit/objects/QBPDFObjectDictionary.h>
#include <QBPDFKit/objects/QBPDFObjectReference.h>
#include <QBPDFKit/objects/QBPDFObjectStream.h>
#include <QBPDFKit/support/QBPDFException.h>
#include <QBPDFKit/codecs/QBPDFLazyData.h>
#include "xref/QBPDFTrailer.h"
#include "xref/XrefView.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QRegularExpression>

#include <array>

namespace {

// A glance at a dictionary not parsed yet answers as its parse does; a difference is a fault.
void checkGlanceAgainstParse(const std::optional<QBPDFObjectDictionary::EntryGlance> &glance, const QBPDFObjectDictionary &dictionary)
{
    if (!glance)
        return;
    const QBPDFObjectPtr type = dictionary.storedObject(QStringLiteral("Type"));
    const QString name = type && type->objectType() == QBPDFObjectTypeName ? type->stringValue() : QString();
    if (glance->present != (type != nullptr) || glance->name != name)
        __builtin_trap();
}

void checkGlance(const QBPDFObjectPtr &object)
{
    if (!object || object->objectType() != QBPDFObjectTypeDictionary)
        return;
    const auto &dictionary = static_cast<const QBPDFObjectDictionary &>(*object);
    checkGlanceAgainstParse(dictionary.glanceAtEntry(QStringLiteral("Type")), dictionary);
}

// So does the glance of a dictionary read in one look over its text.
void checkOneLook(const std::shared_ptr<QBPDFDocument> &document, const QBPDFSharedBytes &data, quint64 offset)
{
    const std::array<QString, 1> keys{QStringLiteral("Type")};
    std::array<std::optional<QBPDFObjectDictionary::EntryGlance>, 1> glances;
    const auto made = QBPDFObjectDictionary::glancedDictionaryAtOffset(
        offset, document, 1, 0, data, QBPDFParseOptionContainerElement | QBPDFParseOptionDeferred, keys, glances);
    if (made)
        checkGlanceAgainstParse(glances[0], *made);
}

void exercise(const QBPDFObjectPtr &object, int depth)
{
    if (!object || depth > 4)
        return;
    checkGlance(object);
    object->directObject();
    object->stringValue();
    const QBPDFObjectPtr resolved = object->resolvedObject();
    if (!resolved)
        return;
    if (const auto stream = std::dynamic_pointer_cast<QBPDFObjectStream>(resolved))
        stream->decodedData()->data();
    for (const QBPDFObjectPtr &element : resolved->arrayValue())
        exercise(element, depth + 1);
    for (const QBPDFObjectPtr &value : resolved->dictionaryValue())
        exercise(value, depth + 1);
}

void registerObjects(const std::shared_ptr<QBPDFDocument> &document, const QBPDFSharedBytes &data)
{
    static const QRegularExpression header(QStringLiteral("(\\d{1,6}) (\\d{1,3}) obj\\s*"));
    const QString text = QString::fromLatin1(*data);
    int count = 0;
    for (auto it = header.globalMatch(text); it.hasNext() && count < 64; ++count) {
        const QRegularExpressionMatch match = it.next();
        const quint32 number = match.captured(1).toUInt();
        const quint32 generation = match.captured(2).toUInt();
        document->setObject(QBPDFObjectReference::referenceAtOffset(quint64(match.capturedEnd()), document, number, generation, data),
                            number, generation);
    }
}

// Reads `data` as a file: the chain from startxref, then the objects it lists (a bounded
// number, so one input stays fast), which reads object streams on first use.
void readCrossReferenceChain(const QBPDFSharedBytes &data)
{
    constexpr qsizetype kMaxObjects = 256;
    const auto document = QBPDFDocument::create();
    document->setDataRepresentation(data);
    try {
        if (!document->workTrailer())
            return;
    } catch (const qbpdf::NamedException &) {
        return;
    }
    const QList<qbpdf::XrefView::Entry> entries = document->crossReferenceView().sortedEntries();
    for (const qbpdf::XrefView::Entry &entry : entries.first(std::min(kMaxObjects, entries.size()))) {
        try {
            exercise(document->objectWithNumber(entry.number, entry.generation, true), 0);
        } catch (const qbpdf::NamedException &) {
        }
    }
    for (auto section = document->trailer(); section; section = section->previous())
        section->handleDeferredResolves();
}

}

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    QLoggingCategory::setFilterRules(QStringLiteral("qbpdfkit.info=false"));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *bytes, size_t size)
{
    if (size < 2)
        return 0;
    const quint64 offset = bytes[0];
    const QBPDFParseOptions options = bytes[1] & 0x1F;
    const auto data = std::make_shared<const QByteArray>(reinterpret_cast<const char *>(bytes + 2), qsizetype(size - 2));
    const auto document = QBPDFDocument::create();
    document->setDataRepresentation(data);
    registerObjects(document, data);
    checkOneLook(document, data, offset);
    try {
        exercise(document->objectAtOffset(offset, data, options, 0, 0), 0);
    } catch (const qbpdf::NamedException &) {
    }
    for (const QBPDFObjectPtr &object : document->allObjectsSorted(true, true))
        exercise(object, 0);
    readCrossReferenceChain(data);
    return 0;
}
