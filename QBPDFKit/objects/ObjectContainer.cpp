/*
 * Holds the reading that container objects share: where their text lies, whether it has been
 * parsed, and the parse itself. A read first records the source, offset and options, then parses
 * at once, measures the text, or defers it with a known length; ensureParsed later does the parse
 * that was put off. The recorded source is a weak pointer and keeps no buffer alive, whereas the
 * handle of a deferred object stream text does hold on to its text. Subclasses supply parseValue,
 * measureRawLength and elementsLocked.
 */
#include <QBPDFKit/objects/ObjectContainer.h>

#include <QBPDFKit/support/QBPDFException.h>
#include "objects/ObjectLocker.h"
#include "objects/ObjectStreamText.h"
#include "support/Log.h"
#include "objects/PlainContainerScan.h"
#include "objects/ParseWindow.h"
#include "support/NestingGuard.h"

namespace {
// Deferring pays for containers of ordinary depth; deeper text is parsed at once.
constexpr int kMaxDeferredDepth = 32;
}

qbpdf::ObjectContainer::ObjectContainer(QBPDFObjectType type, const std::shared_ptr<qbpdf::IndirectObjectHolder> &document,
                                        quint32 objectNumber, quint32 generation)
    : QBPDFObject(type, document, objectNumber, generation)
{
    m_lock.make<ObjectLock>();
}

void qbpdf::ObjectContainer::readAtOffset(const QBPDFSharedBytes &data, quint64 offset, QBPDFParseOptions options)
{
    // Comes first because plainLength reads the recorded offset.
    recordSource(data, offset, options);
    if ((options & QBPDFParseOptionDeferred) && !(options & QBPDFParseOptionInline)) {
        // Without a plain length, deferring is dropped and the read goes on as if it had not been
        // asked for.
        if (const std::optional<qsizetype> length = plainLength(data)) {
            waitToParse(data, *length);
            return;
        }
    }
    // Parsed now, with m_parsed set only afterwards: a failure here reaches the caller and leaves
    // the container unparsed, unlike in ensureParsed.
    if (options & (QBPDFParseOptionInline | QBPDFParseOptionContainerElement)) {
        qbpdf::ObjectLocker locker(m_lock);
        parseValue(qbpdf::ParseWindow::bytes(*data, qsizetype(offset)), holder());
        m_parsed = true;
    } else {
        // Any other container is just measured, and its value waits for ensureParsed.
        setRawLength(measureRawLength(qbpdf::ParseWindow::bytes(*data, qsizetype(offset))));
    }
}

// For a caller that already knows the length, so the text is not scanned a second time.
void qbpdf::ObjectContainer::readWaiting(const QBPDFSharedBytes &data, quint64 offset, QBPDFParseOptions options, qsizetype length)
{
    recordSource(data, offset, options);
    waitToParse(data, length);
}

void qbpdf::ObjectContainer::recordSource(const QBPDFSharedBytes &data, quint64 offset, QBPDFParseOptions options)
{
    m_source = data;
    m_offset = offset;
    m_options = options;
    m_parsed = false;
}

std::optional<qsizetype> qbpdf::ObjectContainer::plainLength(const QBPDFSharedBytes &data) const
{
    // An eager read would enter one reader level per nesting level below this one: deferred
    // text stays within the limit, so that reading it later fails no more than reading it now.
    const int levelsLeft = qbpdf::detail::kMaxNestingDepth - qbpdf::detail::NestingGuard::depth() + 1;
    // The smaller limit wins. If the nesting limit were 100 and the guard stood at 90, 100 - 90 +
    // 1 = 11 levels would be allowed instead of 32.
    return qbpdf::PlainContainerScan(qbpdf::ParseWindow::bytes(*data, qsizetype(m_offset)), std::min(kMaxDeferredDepth, levelsLeft))
        .lengthAt(qsizetype(m_offset));
}

void qbpdf::ObjectContainer::waitToParse(const QBPDFSharedBytes &data, qsizetype length)
{
    // An object stream's text is held through its handle: decoded again if needed when parsed.
    m_deferredSource = qbpdf::ObjectStreamText::handleOf(data);
    // Known before any parse, so the reader around this container can step over its text.
    setRawLength(quint64(length));
}

// False means the lock was not held. True means the attempt is over, not that it succeeded: lost
// source bytes and a failed parse are logged and also give true.
bool qbpdf::ObjectContainer::ensureParsed() const
{
    qbpdf::ObjectLocker locker(m_lock);
    if (!locker)
        return false;
    if (m_parsed)
        return true;
    // Set before the attempt, so a failure is logged once and not tried again on the next access.
    m_parsed = true;
    // The handle is given up with this one parse; the local pointer keeps the bytes alive until it
    // ends.
    const QBPDFSharedBytes data =
        m_deferredSource ? qbpdf::ObjectStreamText::bytesOf(std::exchange(m_deferredSource, nullptr)) : m_source.lock();
    // The elements read their text from the source while it is parsed.
    m_source = data;
    if (!data) {
        qbpdf::logLine(QStringLiteral("Unable to parse %1 object: its source bytes are no longer kept").arg(QLatin1StringView(objectTypeName())));
        return true;
    }
    try {
        parseValue(qbpdf::ParseWindow::bytes(*data, qsizetype(m_offset)), holder());
    } catch (const qbpdf::NamedException &failure) {
        qbpdf::logLine(QStringLiteral("Unable to parse %1 object: %2").arg(QLatin1StringView(objectTypeName()), failure.reason()));
    }
    return true;
}

void qbpdf::ObjectContainer::replaceSource(const QBPDFSharedBytes &old, const QBPDFSharedBytes &fresh) const
{
    replaceSourceAtDepth(old, fresh, 0);
}

void qbpdf::ObjectContainer::replaceSourceAtDepth(const QBPDFSharedBytes &old, const QBPDFSharedBytes &fresh, int depth) const
{
    // Gathered under this container's lock but visited after its release, so the walk does not
    // hold a parent's lock while taking a child's.
    QBPDFArrayList elements;
    {
        qbpdf::ObjectLocker locker(m_lock);
        // Compared as owners: `old` may be the only copy left.
        if (!m_source.owner_before(old) && !old.owner_before(m_source))
            m_source = fresh;
        if (m_deferredSource && m_deferredSource == old)
            m_deferredSource = fresh;
        // An unparsed container has no elements yet, and the depth limit ends the walk in a
        // structure that contains itself.
        if (m_parsed && depth < qbpdf::detail::kMaxNestingDepth)
            elements = elementsLocked();
    }
    // Deferred elements would otherwise keep the old bytes alive.
    for (const QBPDFObjectPtr &element : std::as_const(elements)) {
        // Only dictionaries and arrays held directly are entered; references are not followed.
        const QBPDFObjectType type = element ? element->objectType() : QBPDFObjectTypeNull;
        if (type == QBPDFObjectTypeDictionary || type == QBPDFObjectTypeArray)
            if (const auto container = std::dynamic_pointer_cast<const ObjectContainer>(element))
                container->replaceSourceAtDepth(old, fresh, depth + 1);
    }
}

// Finds references in the text without parsing it. False means the text could not answer, for
// instance because the container is already parsed or its source is gone.
bool qbpdf::ObjectContainer::appendTextReferences(std::vector<std::pair<quint32, quint32>> &references) const
{
    const QBPDFSharedBytes data = unparsedSource();
    const quint64 end = m_offset + rawLength();
    if (!data || rawLength() == 0 || end > quint64(data->size()))
        return false;
    // The view ends where the container does: the scan reads no byte past it.
    const QByteArrayView text = QByteArrayView(*data).first(qsizetype(end));
    const std::optional<qsizetype> length = qbpdf::PlainContainerScan(text, kMaxDeferredDepth).referencesAt(qsizetype(m_offset), references);
    return length.has_value();
}

bool qbpdf::ObjectContainer::isParsed() const
{
    qbpdf::ObjectLocker locker(m_lock);
    return m_parsed;
}

bool qbpdf::ObjectContainer::isResolved() const
{
    qbpdf::ObjectLocker locker(m_lock);
    return m_resolved;
}

void qbpdf::ObjectContainer::markResolved() const
{
    qbpdf::ObjectLocker locker(m_lock);
    m_resolved = true;
}

QBPDFSharedBytes qbpdf::ObjectContainer::unparsedSource() const
{
    qbpdf::ObjectLocker locker(m_lock);
    if (!locker || m_parsed)
        return nullptr;
    // The handle is used but not given up, since ensureParsed still needs it.
    return m_deferredSource ? qbpdf::ObjectStreamText::bytesOf(m_deferredSource) : m_source.lock();
}

bool qbpdf::ObjectContainer::writesSourceText() const
{
    qbpdf::ObjectLocker locker(m_lock);
    return !m_parsed && !m_deferredSource;
}

QByteArray qbpdf::ObjectContainer::sourceText() const
{
    const QBPDFSharedBytes data = m_source.lock();
    if (!data || m_offset >= quint64(data->size()))
        return {};
    // Cut at the end of the data: offset 90 with raw length 30 in 100 bytes gives the last 10.
    return data->mid(qsizetype(m_offset), qsizetype(std::min<quint64>(rawLength(), quint64(data->size()) - m_offset)));
}

qsizetype qbpdf::ObjectContainer::scanLimit(QByteArrayView data) const
{
    // The lower bound keeps short data from giving a negative limit: 4 bytes would give -2 and
    // give 0 instead.
    return (m_options & QBPDFParseOptionNoStreamCheck) ? data.size() : std::max<qsizetype>(0, data.size() - 6);
}
