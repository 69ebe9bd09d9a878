#pragma once

#include <QBPDFKit/objects/QBPDFObjectTypes.h>

#include <mutex>
#include <unordered_map>
#include <vector>

class QBPDFFont;

namespace qbpdf {

// The fonts a document's pages share, under a lock of its own that is never taken while a
// store or security lock is held and under which nothing is parsed or resolved. Any thread.
class FontRegistry
{
public:
    // The first listed font whose dictionary equals `fontDictionary`, or none.
    std::shared_ptr<QBPDFFont> lookupFont(const QBPDFObjectPtr &fontDictionary) const;
    void addFont(const std::shared_ptr<QBPDFFont> &font);
    void removeFonts(const QList<std::shared_ptr<QBPDFFont>> &fonts);
    // The listed font, else one made on this thread (outside the lock) and listed, unless
    // another thread listed one meanwhile: every caller gets the one listed font.
    std::shared_ptr<QBPDFFont> fontForDictionary(const QBPDFObjectPtr &fontDictionary);
    void clear();

private:
    std::shared_ptr<QBPDFFont> listedFont(const QBPDFObjectPtr &fontDictionary) const;
    void listFont(const std::shared_ptr<QBPDFFont> &font);

    mutable std::mutex m_mutex;
    // Fonts by the identity their dictionary compares by, each bucket in the order listed: a
    // lookup compares a few fonts, not all of a large document's.
    std::unordered_map<quint64, std::vector<std::shared_ptr<QBPDFFont>>> m_fonts;
};

} // namespace qbpdf
