#pragma once

#include <QBPDFKit/objects/QBPDFObjectTypes.h>

#include <QList>
#include <QMap>
#include <QString>
#include <mutex>
#include <optional>

class QBPDFCollection;
class QBPDFFile;

namespace qbpdf {

// The document-wide tables of the catalog's name trees: named destinations, embedded files and
// document scripts, read on open and re-read after edits. Under a lock of its own, never held
// while an object is parsed. Any thread.
class DocumentNames
{
public:
    using Destinations = QMap<QString, QBPDFObjectPtr>;
    using Files = QList<std::shared_ptr<QBPDFFile>>;

    // The catalog's /Dests entries, then the /Names /Dests tree's (the tree wins on a name).
    void readDestinations(const std::shared_ptr<QBPDFObjectDictionary> &catalog);
    Destinations destinations() const;
    // The explicit destination `destination` (array, dictionary, name or string) stands for.
    QBPDFObjectPtr resolveDestination(const QBPDFObjectPtr &destination) const;

    // The files of the /Names /EmbeddedFiles tree in tree order; kept as they were when the
    // catalog has no such tree.
    void readEmbeddedFiles(const std::shared_ptr<QBPDFObjectDictionary> &catalog, const std::shared_ptr<QBPDFDocument> &document);
    std::optional<Files> embeddedFiles() const;
    void setEmbeddedFiles(const std::optional<Files> &files);

    // The portfolio model; none when the document is no portfolio or has no embedded files.
    std::shared_ptr<QBPDFCollection> collection() const;
    void setCollection(const std::shared_ptr<QBPDFCollection> &collection);

    // The /Names /JavaScript scripts joined in tree order, each followed by a line feed, so that
    // scripts that define functions for later ones run in the order the file gives; kept as
    // they were when the catalog has no such tree.
    void readScripts(const std::shared_ptr<QBPDFObjectDictionary> &catalog);
    std::optional<QString> embeddedJavaScriptCode() const;
    void setEmbeddedJavaScriptCode(const std::optional<QString> &code);

private:
    QBPDFObjectPtr lookUp(const QString &name) const;

    mutable std::mutex m_mutex;
    Destinations m_destinations;
    std::optional<Files> m_embeddedFiles;
    std::shared_ptr<QBPDFCollection> m_collection;
    std::optional<QString> m_embeddedJavaScriptCode;
};

} // namespace qbpdf
