/*
 * Reads a bracketed PDF array from source bytes, keeps its elements and writes them back out. An
 * array made by arrayAtOffset starts from text, while the QBPDFMakeArray functions start from a
 * ready list; both end in m_value, which m_lock guards. Readers take a copy of the list through
 * arrayValue(), which parses first if that is still pending, and then work on the copy without the
 * lock. Changes go through setArrayValue(), so that adoption, change notes and registration stay
 * together. Elements point back to their array as container, so every path that fills m_value also
 * adopts them.
 */
#include <QBPDFKit/objects/QBPDFObjectArray.h>

#include <QBPDFKit/objects/QBPDFObjectName.h>
#include "objects/ObjectLocker.h"
#include "objects/Lexer.h"
#include <QBPDFKit/syntax/QBPDFUtilities.h>
#include <QBPDFKit/support/QBPDFException.h>
#include "support/Log.h"

QBPDFObjectArray::QBPDFObjectArray(const std::shared_ptr<qbpdf::IndirectObjectHolder> &document, quint32 objectNumber, quint32 generation)
    : qbpdf::ObjectContainer(QBPDFObjectTypeArray, document, objectNumber, generation)
{
}

std::shared_ptr<QBPDFObjectArray> QBPDFObjectArray::arrayAtOffset(quint64 offset, const std::shared_ptr<qbpdf::IndirectObjectHolder> &document,
                                                                  quint32 objectNumber, quint32 generation,
                                                                  const QBPDFSharedBytes &data, QBPDFParseOptions options)
{
    auto array = std::make_shared<QBPDFObjectArray>(document, objectNumber, generation);
    array->readAtOffset(data, offset, options);
    return array;
}

// Measures without parsing, as the distance from the opening bracket to the next "endobj": an
// array at 10 with the keyword at 50 measures 40. This can include trailing whitespace;
// parseValue() later sets the exact length.
quint64 QBPDFObjectArray::measureRawLength(QByteArrayView data) const
{
    const qsizetype start = qsizetype(offset());
    const qsizetype limit = scanLimit(data);
    qsizetype end = data.indexOf("endobj", start + 1);
    // With no keyword inside the limit, the array runs to the limit. The max keeps the length at 0
    // when the limit lies before the start, where the unsigned result would otherwise wrap.
    if (end < 0 || end > limit)
        end = std::max(limit, start);
    return quint64(end - start);
}

// Reads elements until the closing bracket or the end of the data. Works on a local list and
// stores it at the end, so an exception on the way leaves m_value as it was.
void QBPDFObjectArray::parseValue(QByteArrayView data, const std::shared_ptr<qbpdf::IndirectObjectHolder> &document) const
{
    const QBPDFSharedBytes source = objectData();
    qsizetype position = qsizetype(offset());
    if (position >= data.size() || data[position] != '[')
        throw qbpdf::FolvexParseFailure(QStringLiteral("Array must start with '['."));
    ++position;
    const std::shared_ptr<QBPDFObject> self = selfObject();
    QBPDFArrayList elements;
    bool indexed = false;
    for (;;) {
        position = qbpdf::skipWhitespaceAndComments(data, position);
        if (position >= data.size())
            break; // no closing bracket: keep what was read
        if (data[position] == ']') {
            ++position;
            break;
        }
        // Plain references are tried first as a short cut; a null result hands the position to the
        // general reader. Inline arrays skip this step.
        QBPDFObjectPtr element = isInline() ? nullptr : qbpdf::Lexer::plainReferenceAt(document, data, position);
        if (!element) {
            QBPDFParseOptions options = QBPDFParseOptionContainerElement;
            if (isInline())
                options |= QBPDFParseOptionInline;
            else
                options |= QBPDFParseOptionDeferred | (indexed ? QBPDFParseOptionIndexed : 0);
            element = qbpdf::Lexer::objectAtOffset(document, source, quint64(position), options);
        }
        if (!element) {
            // An unreadable token leaves no gap: the next readable element takes the index logged
            // here.
            qbpdf::logLine(QStringLiteral("Unable to parse array element at index: %1").arg(elements.size()));
            // Step over the unreadable token so the same position is never tried again.
            do
                ++position;
            while (position < data.size() && !QBPDFIsWhitespaceOrDelimiter(data[position]));
            continue;
        }
        element->setContainer(self);
        // Only a first element named Indexed switches this on. It is then flagged itself, and so
        // is each element after it; outside inline data the later ones are also read with the
        // Indexed option.
        if (elements.isEmpty() && element->objectType() == QBPDFObjectTypeName && element->stringValue() == u"Indexed")
            indexed = true;
        if (indexed)
            element->setFlags(element->flags() | qbpdf::ObjectFlagIndexed);
        const qsizetype start = qbpdf::skipWhitespaceAndComments(data, position);
        // Moves past the element's own text: one at 1 with raw length 6 leaves the position at 7.
        // The minimum of 1 keeps an element of length 0 from stalling the loop.
        position = start + qsizetype(std::max<quint64>(element->rawLength(), 1));
        elements.append(std::move(element));
    }
    m_value = std::move(elements);
    // The exact length, both brackets included: "[1 2]" at offset 10 ends at 15 and gives 5. The
    // min guards against a position that was stepped past the end of the data.
    setRawLength(quint64(std::min<qsizetype>(position, data.size()) - qsizetype(offset())));
}

// Neither parses nor locks, so the caller must already hold m_lock.
QBPDFArrayList QBPDFObjectArray::elementsLocked() const
{
    return m_value;
}

QBPDFArrayList QBPDFObjectArray::arrayValue() const
{
    ensureParsed();
    qbpdf::ObjectLocker locker(m_lock);
    return m_value;
}

// Makes this array the container of the given elements, skipping null ones. Elements that are
// arrays adopt their own elements again in setContainer(), so the call walks down nested arrays.
void QBPDFObjectArray::adoptElements(const QBPDFArrayList &elements)
{
    const std::shared_ptr<QBPDFObject> self = selfObject();
    for (const QBPDFObjectPtr &element : elements)
        if (element)
            element->setContainer(self);
}

void QBPDFObjectArray::setArrayValue(const QBPDFArrayList &value)
{
    // A parse still pending must run first, or it would later overwrite the new list.
    ensureParsed();
    bool changed;
    {
        qbpdf::ObjectLocker locker(m_lock);
        // Elements are compared as pointers: putting in an equal but separate object counts as a
        // change, while editing an element in place does not show here.
        changed = m_value != value;
        m_value = value;
    }
    adoptElements(value);
    if (changed) {
        noteChanged();
        registerAgain();
    }
}

// Follows a reference to its target, whereas arrayValue() hands out the elements as stored. A bad
// index is logged and gives null.
QBPDFObjectPtr QBPDFObjectArray::object(qsizetype index) const
{
    const QBPDFArrayList elements = arrayValue();
    if (index < 0 || index >= elements.size()) {
        qbpdf::logLine(QStringLiteral("Array index %1 beyond bounds (count %2)").arg(index).arg(elements.size()));
        return nullptr;
    }
    return elements[index] ? elements[index]->resolvedObject() : nullptr;
}

// Replaces an element or appends one: with 3 elements, index 3 appends and index 4 is refused. A
// null value is refused too.
void QBPDFObjectArray::setObject(qsizetype index, const QBPDFObjectPtr &value)
{
    QBPDFArrayList elements = arrayValue();
    if (index < 0 || index > elements.size() || !value) {
        qbpdf::logLine(QStringLiteral("Array index %1 beyond bounds (count %2)").arg(index).arg(elements.size()));
        return;
    }
    if (index == elements.size())
        elements.append(value);
    else
        elements[index] = value;
    setArrayValue(elements);
}

// Passes the document on to the elements read so far. It does not force a parse, so a pending
// array has none to update.
void QBPDFObjectArray::setDocument(const std::shared_ptr<qbpdf::IndirectObjectHolder> &document)
{
    QBPDFObject::setDocument(document);
    QBPDFArrayList elements;
    {
        qbpdf::ObjectLocker locker(m_lock);
        elements = m_value;
    }
    for (const QBPDFObjectPtr &element : elements)
        element->setDocument(document);
}

// Reads m_value directly instead of through arrayValue(), so that being adopted by a parent does
// not trigger a pending parse.
void QBPDFObjectArray::setContainer(const std::shared_ptr<QBPDFObject> &container)
{
    QBPDFObject::setContainer(container);
    QBPDFArrayList elements;
    {
        qbpdf::ObjectLocker locker(m_lock);
        elements = m_value;
    }
    adoptElements(elements);
}

QBPDFObjectPtr QBPDFObjectArray::resolvedObject() const
{
    if (!isResolved()) {
        // Results are dropped on purpose: the list keeps its references, and the call only makes
        // each element resolve itself.
        for (const QBPDFObjectPtr &element : arrayValue())
            element->resolvedObject();
        markResolved();
    }
    return self();
}

QByteArray QBPDFObjectArray::directObject() const
{
    QByteArray bytes;
    appendDirectObject(bytes);
    return bytes;
}

void QBPDFObjectArray::appendDirectObject(QByteArray &output) const
{
    if (writesSourceText()) {
        output += sourceText();
        return;
    }
    // Each element is followed by a space, so 1 and 2 give "[ 1 2 ]" and an empty array gives "[
    // ]".
    output += "[ ";
    for (const QBPDFObjectPtr &element : arrayValue()) {
        element->appendDirectObject(output);
        output += ' ';
    }
    output += ']';
}

// Copies deeply through each element's copy(), then adopts the new elements so that they point to
// the duplicate and not to this array. Writing m_value directly avoids noting a change.
QBPDFObjectPtr QBPDFObjectArray::copy() const
{
    auto duplicate = std::make_shared<QBPDFObjectArray>();
    copyBaseInto(*duplicate);
    QBPDFArrayList elements;
    for (const QBPDFObjectPtr &element : arrayValue())
        elements.append(element->copy());
    duplicate->m_value = elements;
    duplicate->adoptElements(elements);
    return duplicate;
}

QString QBPDFObjectArray::valueDescription() const
{
    QStringList parts;
    for (const QBPDFObjectPtr &element : arrayValue())
        parts.append(element->description());
    return QStringLiteral("(\n%1\n)").arg(parts.join(QStringLiteral(",\n")));
}

std::shared_ptr<QBPDFObjectArray> QBPDFMakeArrayWithID(const QBPDFArrayList &elements,
                                                       const std::shared_ptr<qbpdf::IndirectObjectHolder> &document,
                                                       quint32 objectNumber, quint32 generation)
{
    // Adoption waits until make_shared has given the array an owner, because the elements receive
    // a shared pointer to it.
    auto array = std::make_shared<QBPDFObjectArray>(document, objectNumber, generation);
    array->m_value = elements;
    array->adoptElements(elements);
    return array;
}

std::shared_ptr<QBPDFObjectArray> QBPDFMakeArray(const QBPDFArrayList &elements)
{
    return QBPDFMakeArrayWithID(elements, nullptr, 0, 0);
}

std::shared_ptr<QBPDFObjectArray> QBPDFMakeArrayWithDocument(const QBPDFArrayList &elements,
                                                             const std::shared_ptr<qbpdf::IndirectObjectHolder> &document)
{
    return QBPDFMakeArrayWithID(elements, document, 0, 0);
}
