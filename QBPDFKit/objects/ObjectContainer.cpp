#include <QBPDFKit/objects/ObjectContainer.h>

#include <QBPDFKit/support/QBPDFException.h>
#include <QBPDFKit/support/Log.h>

void qbpdf::ObjectContainer::readAtOffset(const QBPDFSharedBytes &data, quint64 offset, QBPDFParseOptions options)
{
    m_source = data;
    m_offset = offset;
    m_options = options;
    m_parsed = false;
    if (options & (QBPDFParseOptionInline | QBPDFParseOptionContainerElement)) {
        qbpdf::ObjectLocker locker(m_lock);
        parseValue(*data, holder());
        m_parsed = true;
    } else {
        setRawLength(measureRawLength(*data));
    }
}

bool qbpdf::ObjectContainer::ensureParsed() const
{
    qbpdf::ObjectLocker locker(m_lock);
    if (!locker)
        return false;
    if (m_parsed)
        return true;
    m_parsed = true;
    const QBPDFSharedBytes data = m_source.lock();
    if (!data) {
        qbpdf::logLine(QStringLiteral("Unable to parse %1 object: its source bytes are no longer kept").arg(QLatin1StringView(objectTypeName())));
        return true;
    }
    try {
        parseValue(*data, holder());
    } catch (const qbpdf::NamedException &failure) {
        qbpdf::logLine(QStringLiteral("Unable to parse %1 object: %2").arg(QLatin1StringView(objectTypeName()), failure.reason()));
    }
    return true;
}

void qbpdf::ObjectContainer::replaceSource(const QBPDFSharedBytes &old, const QBPDFSharedBytes &fresh) const
{
    qbpdf::ObjectLocker locker(m_lock);
    // Compared as owners: `old` may be the only copy left.
    if (!m_source.owner_before(old) && !old.owner_before(m_source))
        m_source = fresh;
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

QByteArray qbpdf::ObjectContainer::sourceText() const
{
    const QBPDFSharedBytes data = m_source.lock();
    if (!data || m_offset >= quint64(data->size()))
        return {};
    return data->mid(qsizetype(m_offset), qsizetype(std::min<quint64>(rawLength(), quint64(data->size()) - m_offset)));
}

qsizetype qbpdf::ObjectContainer::scanLimit(QByteArrayView data) const
{
    return (m_options & QBPDFParseOptionNoStreamCheck) ? data.size() : std::max<qsizetype>(0, data.size() - 6);
}
