#pragma once

#include <QBPDFKit/content/QBPDFArtifactType.h>
#include <QBPDFKit/objects/QBPDFObjectTypes.h>
#include <QBPDFKit/page/QBPDFImprint.h>

#include <QList>
#include <QString>
#include <QTransform>
#include <memory>
#include <optional>

namespace qbpdf {
class Node;
}
class QBPDFObjectDictionary;
class QBPDFObjectStream;
class QBPDFPage;

namespace qbpdf {

// Watermarks, headers and footers stamped into a page's content: an imprint's page becomes a
// Form XObject invoked inside "q" … "Q" (and an "Artifact" marked sequence when typed), found
// and removed again, with undo on the page's undo manager. Main thread.
class PageArtifacts
{
public:
    struct Stamp
    {
        QBPDFImprint imprint;
        bool startOfStream;
        std::optional<QBPDFArtifactType> artifactType;
        double opacity;
        QString baseName;
    };

    explicit PageArtifacts(QBPDFPage &page) : m_page(page) {}

    bool embed(const Stamp &stamp, const std::optional<QTransform> &transform, bool updateDocument);
    bool hasArtifacts(const QString &subtype);
    bool removeArtifacts(const QString &subtype, bool updateDocument);

    // A key of the dictionary not yet used: the base name, then the base name and 1, 2, 3 …
    static QString uniqueName(const std::shared_ptr<QBPDFObjectDictionary> &dictionary, const QString &baseName);

private:
    std::shared_ptr<qbpdf::Node> nodeAfterWhichToInsertWatermarkSoItWontBeCovered();
    std::shared_ptr<QBPDFObjectDictionary> targetResources(const std::shared_ptr<qbpdf::Node> &covering);
    std::shared_ptr<QBPDFObjectStream> streamForXObject(const std::shared_ptr<QBPDFPage> &imprintPage,
                                                        const QBPDFDictionaryMap &customProperties);
    QString addExtGState(double opacity, const std::shared_ptr<QBPDFObjectDictionary> &resources);
    // A new indirect dictionary stored in the page's document.
    std::shared_ptr<QBPDFObjectDictionary> makeAndTrackDictionary(const QBPDFDictionaryMap &entries);
    // The category dictionary of the resources (made and stored there when missing).
    std::shared_ptr<QBPDFObjectDictionary> category(const std::shared_ptr<QBPDFObjectDictionary> &resources,
                                                    const QString &key);
    QTransform correctionMatrix(bool startOfStream, const std::shared_ptr<qbpdf::Node> &covering);
    QList<std::shared_ptr<qbpdf::Node>> artifactNodes(const QString &subtype);
    // Takes the XObject names that the form invocations inside the nodes use out of their
    // resources, where nothing else can use them; with `registerUndo` they come back on undo.
    void removeXObjectsReferenced(const QList<std::shared_ptr<qbpdf::Node>> &nodes, bool registerUndo);
    // Whether the resources belong to this page alone: no other page has them, as its own or
    // inherited along the page tree.
    bool pageOwnsResources(const std::shared_ptr<QBPDFObjectDictionary> &resources);
    // Whether a form invocation outside the nodes uses the name path.
    bool pathUsedOutside(const QStringList &path, const QList<std::shared_ptr<qbpdf::Node>> &nodes);
    void registerEmbedUndo(const QList<std::shared_ptr<qbpdf::Node>> &inserted, const Stamp &stamp);

    QBPDFPage &m_page;
};

} // namespace qbpdf
