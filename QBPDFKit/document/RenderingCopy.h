#pragma once

#include <QBPDFKit/objects/QBPDFObjectTypes.h>

#include <mutex>
#include <optional>
#include <set>

namespace qbpdf {
class PlatformPDFDocument;
}
namespace qbpdf {
class PlatformPDFPage;
}

namespace qbpdf {

// The copy of a document's bytes that the platform renderer draws, under a lock of its own.
// A copy asked for is built on first use from the bytes and password it was asked for with,
// so opening a large file does not wait for it; its failures are logged then. The pointer is
// swapped under the lock, so readers take a snapshot that a rebuild cannot free. Any thread.
class RenderingCopy
{
public:
    // Asks for a new copy of `data`, opened with `password`; the renderer drops the old one
    // once the pages handed out from it are finished.
    void request(const QBPDFSharedBytes &data, const std::optional<QString> &password);
    // The password of the last request (remembered in memory for rebuilds).
    std::optional<QString> lastPassword() const;
    // The copy (a snapshot), built first when one is pending.
    std::shared_ptr<qbpdf::PlatformPDFDocument> copy() const;
    // A copy of its own for one caller, of the bytes the shared copy has or will have; the shared
    // copy is not built for it. Nothing when the renderer cannot open them.
    std::shared_ptr<qbpdf::PlatformPDFDocument> freshCopy() const;
    // Whether handing out page `number` for drawing calls for a rebuild first: more than
    // `limit` other pages were drawn from this copy. Nothing when there is no copy.
    std::optional<bool> needsRebuildFor(quint32 number, std::size_t limit) const;
    // Page `number` for drawing, counted among the pages drawn from this copy.
    std::shared_ptr<qbpdf::PlatformPDFPage> pageForDrawing(quint32 number);
    std::set<quint32> requestedPageIndexes() const;
    // Counts the requests: a copy made from the bytes of an older request draws old bytes.
    quint64 generation() const;

private:
    struct Pending
    {
        QBPDFSharedBytes data;
        std::optional<QString> password;
    };
    static std::shared_ptr<qbpdf::PlatformPDFDocument> build(const Pending &pending);
    // The copy, built first when one is pending; the caller holds m_mutex.
    std::shared_ptr<qbpdf::PlatformPDFDocument> current() const;

    mutable std::mutex m_mutex;
    mutable std::optional<Pending> m_pending;
    mutable std::shared_ptr<qbpdf::PlatformPDFDocument> m_copy;
    std::set<quint32> m_requestedPageIndexes;
    std::optional<QString> m_lastPassword;
    quint64 m_generation = 0;
};

} // namespace qbpdf
