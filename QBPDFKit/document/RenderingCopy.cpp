/*
 * Keeps the renderer's copy of a document and puts off building it. request only records the bytes
 * and password; the first of copy, needsRebuildFor or pageForDrawing builds the copy through
 * current(), and later calls share it until the next request. freshCopy takes its inputs under the
 * lock and works outside it.
 */
#include "document/RenderingCopy.h"

#include "platform/FileRendererBytes.h"
#include "platform/PlatformPDFDocument.h"
#include "platform/PlatformPDFPage.h"
#include "support/Log.h"

#include <climits>

namespace qbpdf {

void RenderingCopy::request(const QBPDFSharedBytes &data, const std::optional<QString> &password)
{
    std::lock_guard guard(m_mutex);
    m_lastPassword = password;
    m_pending = Pending{data, password};
    m_copy.reset();
    // The count belongs to one copy, so it starts again with the new request.
    m_requestedPageIndexes.clear();
    ++m_generation;
}

std::optional<QString> RenderingCopy::lastPassword() const
{
    std::lock_guard guard(m_mutex);
    return m_lastPassword;
}

// Null comes only from missing bytes or a failed opening. A copy that is still locked, or not
// encrypted despite a password, is logged and returned all the same.
std::shared_ptr<qbpdf::PlatformPDFDocument> RenderingCopy::build(const Pending &pending)
{
    if (!pending.data) {
        logLine(QStringLiteral("CGDataProviderCreateWithCFData() failed to create a data provider with the specified data."));
        return nullptr;
    }
    // A file behind the bytes is read where the renderer looks, not whole first.
    std::shared_ptr<qbpdf::PlatformPDFDocument> copy =
        qbpdf::PlatformPDFDocument::fromBytes(FileRendererBytes::of(pending.data), pending.password.value_or(QString()));
    if (!copy)
        logLine(QStringLiteral("CGPDFDocumentCreateWithProvider() failed to create a document with the specified data provider."));
    else if (pending.password && !copy->isEncrypted())
        logLine(QStringLiteral("CGPDFDocumentIsEncrypted() reports that the document is not encrypted although it should be."));
    else if (pending.password && copy->isLocked())
        logLine(QStringLiteral("CGPDFDocumentUnlockWithPassword() failed to unlock the document with the specified password."));
    return copy;
}

std::shared_ptr<qbpdf::PlatformPDFDocument> RenderingCopy::current() const
{
    if (m_pending) {
        m_copy = build(*m_pending);
        // Cleared even when the build failed, so a failure is logged once and later calls get null
        // until the next request.
        m_pending.reset();
    }
    return m_copy;
}

std::shared_ptr<qbpdf::PlatformPDFDocument> RenderingCopy::copy() const
{
    std::lock_guard guard(m_mutex);
    return current();
}

std::shared_ptr<qbpdf::PlatformPDFDocument> RenderingCopy::freshCopy() const
{
    std::optional<Pending> pending;
    std::shared_ptr<qbpdf::PlatformPDFDocument> copy;
    std::optional<QString> password;
    {
        std::lock_guard guard(m_mutex);
        pending = m_pending;
        copy = m_copy;
        password = m_lastPassword;
    }
    // Built outside the lock: the renderer parses the file's structure.
    if (pending)
        return build(*pending);
    // With nothing pending, the last password goes with the shared copy; null here means that its
    // build failed or none was requested.
    return copy ? copy->unlocked(password.value_or(QString())) : nullptr;
}

std::optional<bool> RenderingCopy::needsRebuildFor(quint32 number, std::size_t limit) const
{
    std::lock_guard guard(m_mutex);
    if (!current())
        return std::nullopt;
    // With limit 2 and pages 0, 1 and 2 drawn, page 3 gives true (3 > 2), while page 1 gives false
    // because it is counted already.
    return !m_requestedPageIndexes.contains(number) && m_requestedPageIndexes.size() > limit;
}

std::shared_ptr<qbpdf::PlatformPDFPage> RenderingCopy::pageForDrawing(quint32 number)
{
    std::shared_ptr<qbpdf::PlatformPDFDocument> copy;
    {
        std::lock_guard guard(m_mutex);
        copy = current();
        // Counted before the page is fetched, so a number that yields no page counts too.
        if (copy)
            m_requestedPageIndexes.insert(number);
    }
    // The page holds its copy until it is handed back, whatever replaces the copy meanwhile.
    return copy ? copy->page(int(std::min<quint32>(number, INT_MAX))) : nullptr;
}

std::set<quint32> RenderingCopy::requestedPageIndexes() const
{
    std::lock_guard guard(m_mutex);
    return m_requestedPageIndexes;
}

quint64 RenderingCopy::generation() const
{
    std::lock_guard guard(m_mutex);
    return m_generation;
}

} // namespace qbpdf
