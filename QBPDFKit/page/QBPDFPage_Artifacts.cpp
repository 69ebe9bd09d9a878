/*
 * Passes requests to add, find and remove artifacts to a PageArtifacts built for that one call;
 * embed bundles the imprint and its settings into one value, with the transform and updateDocument
 * handed over separately.
 */
#include <QBPDFKit/page/QBPDFPage.h>

#include "page/PageArtifacts.h"

bool QBPDFPage::embed(const QBPDFImprint &imprint, bool startOfStream, std::optional<QBPDFArtifactType> artifactType,
                      double opacity, const QString &baseName, std::optional<QTransform> transform, bool updateDocument)
{
    return qbpdf::PageArtifacts(*this).embed({imprint, startOfStream, artifactType, opacity, baseName}, transform,
                                             updateDocument);
}

bool QBPDFPage::hasArtifacts(const QString &subtype)
{
    return qbpdf::PageArtifacts(*this).hasArtifacts(subtype);
}

bool QBPDFPage::removeArtifacts(const QString &subtype, bool updateDocument)
{
    return qbpdf::PageArtifacts(*this).removeArtifacts(subtype, updateDocument);
}
