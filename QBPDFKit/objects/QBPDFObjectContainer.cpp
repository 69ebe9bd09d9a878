/*
 * Decides when a container's text is parsed and keeps the source, offset and options needed for
 * it. readAtOffset() must come first; it parses inline objects and container elements at once and
 * only measures others, which ensureParsed() parses on first use. Subclasses supply parseValue(),
 * which runs with m_lock held.
 */
#include <QBPDFKit/objects/QBPDFObjectContainer.h>

#include <QBPDFKit/support/QBPDFException.h>
#include <QBPDFKit/support/QBPDFLog.h>

void QBPDFObjectContainer::readAtOffset(const QBPDFSharedBytes &data, quint64 offset, QBPDFParseOptions options)
{
    m_source = data;
    m_offset = offset;
    m_options = options;
    m_parsed = false;
    if (options & (QBPDFParseOptionInline | QBPDFParseOptionContainerElement)) {
        QBPDFObjectLocker locker(m_lock);
        parseValue(*data, holder());
        m_parsed = true;
    } else {
        setRawLength(measureRawLength(*data));
    }
}

bool QBPDFObjectContainer::ensureParsed() const
{
    QBPDFObjectLocker locker(m_lock);
    if (!locker)
        return false;
    if (m_parsed)
        return true;
    // Set before parsing, so a nested call returns early and a failed or impossible parse is not
    // repeated.
    m_parsed = true;
    const QBPDFSharedBytes data = m_source.lock();
    if (!data) {
        QBPDFLog(QStringLiteral("Unable to parse %1 object: its source bytes are no longer kept").arg(QLatin1StringView(objectTypeName())));
        return true;
    }
    // A failure is logged here and the object stays usable, while one during readAtOffset()
    // reaches the caller.
    try {
        parseValue(*data, holder());
    } catch (const qbpdf::NamedException &failure) {
        QBPDFLog(QStringLiteral("Unable to parse %1 object: %2").arg(QLatin1StringView(objectTypeName()), failure.reason()));
    }
    return true;
}

bool QBPDFObjectContainer::isParsed() const
{
    QBPDFObjectLocker locker(m_lock);
    return m_parsed;
}

bool QBPDFObjectContainer::isResolved() const
{
    QBPDFObjectLocker locker(m_lock);
    return m_resolved;
}

void QBPDFObjectContainer::markResolved() const
{
    QBPDFObjectLocker locker(m_lock);
    m_resolved = true;
}

QByteArray QBPDFObjectContainer::sourceText() const
{
    const QBPDFSharedBytes data = m_source.lock();
    if (!data || m_offset >= quint64(data->size()))
        return {};
    // Clamped to the bytes left: offset 90 and length 20 in 100 bytes give 10.
    return data->mid(qsizetype(m_offset), qsizetype(std::min<quint64>(rawLength(), quint64(data->size()) - m_offset)));
}

qsizetype QBPDFObjectContainer::scanLimit(QByteArrayView data) const
{
    return (m_options & QBPDFParseOptionNoStreamCheck) ? data.size() : std::max<qsizetype>(0, data.size() - 6);
}
