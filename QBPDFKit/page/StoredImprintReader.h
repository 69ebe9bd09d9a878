#pragma once

#include <QList>
#include <QVariant>
#include <optional>
#include <QStringList>
#include <memory>

class QBPDFImprint;
class QBPDFObjectDictionary;
class QBPDFObjectStream;

namespace qbpdf {

// Reads the page objects a page stores: the Form XObjects of the page's own resources named
// "FolvexImprint…" (in numeric order of their names), each turned into an imprint with its own
// one-page PDF, place, transform, size and property dictionary. Forms whose objects loop back
// on themselves are logged and taken out of the page (resources, "FolvexImprints" and
// "Contents"). Flattened page objects ("FolvexFlattened…") are page content and not read.
class StoredImprintReader
{
public:
    explicit StoredImprintReader(std::shared_ptr<QBPDFObjectDictionary> pageDictionary);

    // Whether an XObject of the page's own resources has a transparency group.
    bool hasTransparencyGroup() const;
    // The page has "FolvexImprints" and an XObject name beginning with "FolvexImprint".
    bool hasImprints() const;
    // "FolvexImprints": a page dictionary without it stores no page objects.
    static const QString &imprintsKey();
    // Whether the text of a page dictionary not parsed yet shows it without imprintsKey();
    // parses nothing, so any thread may ask.
    static bool surelyStoresNone(const QBPDFObjectDictionary &pageDictionary);
    // The stored imprints; none when the page has no "FolvexImprints".
    QList<std::shared_ptr<QBPDFImprint>> readImprints();
    // The XObject names of the forms readImprints turned into page objects.
    const QStringList &readNames() const { return m_readNames; }

    // Imprint properties as the page objects keep them: the keyed archive unarchived (empty
    // when unreadable), colour arrays turned into colours, and a local file name dropped,
    // since only the user names files to embed. None when the form stores no properties.
    static std::optional<QVariantMap> propertiesOfForm(const QBPDFObjectDictionary &form);

private:
    std::shared_ptr<QBPDFObjectDictionary> xObjects() const;
    QStringList imprintNames() const;
    std::shared_ptr<QBPDFImprint> imprintOfForm(const std::shared_ptr<QBPDFObjectStream> &form) const;
    // Takes the forms out of the page: their names, and their content streams from
    // "FolvexImprints" and "Contents".
    void removeBrokenImprints(const QStringList &names);

    std::shared_ptr<QBPDFObjectDictionary> m_pageDictionary;
    QStringList m_readNames;
};

} // namespace qbpdf
