#pragma once

#include <QBPDFKit/objects/QBPDFObjectTypes.h>

#include <QStringList>

namespace qbpdf {

// Tells which streams a page lists in "FolvexImprints" draw its own page objects: those whose
// "FolvexImprint" is a form the page holds under one of its page-object names
// (QBPDFPagePrivate::imprintFormNames). A save writes these again from the page objects and the
// display copy leaves them to the application. Any other listed stream (its form unreadable or
// of another format, or never read) is none of the page's objects: it stays as the file has it.
class StoredImprintStreams
{
public:
    StoredImprintStreams(const std::shared_ptr<QBPDFObjectDictionary> &pageDictionary, const QStringList &formNames);

    bool drawsPageObject(const QBPDFObjectPtr &listed) const;

private:
    QBPDFArrayList m_forms;
};

} // namespace qbpdf
