#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUrl>

#include <atomic>
#include <memory>

class QBPDFDocument;
class RZPDFDocument;

// One kept page of an import and where its pages start in the result.
struct WebImportPart
{
    QUrl url;
    std::shared_ptr<QBPDFDocument> document;
    qint64 startingPageNo = 0;
    qint64 pageCount = 0;
};

// One document made of an import's printed pages: the parts in discovery order, an outline
// item for the first page with the later titled pages as its children, and links between
// imported pages turned into links inside the document. Runs on any one thread that alone
// touches the parts' documents.
class WebImportAssembly
{
public:
    // The first outline item's title when the first page has none.
    static QString tocTitle();
    // The result's bytes; empty when no part has pages or `cancelled` is set on the way. Parts
    // without a document are dropped from `parts`, and each kept part's startingPageNo set.
    static QByteArray assemble(QList<WebImportPart> &parts, const std::atomic_bool &cancelled);
    // The result as an untitled document with unsaved changes, or none when the bytes do not
    // open. Main thread.
    static std::shared_ptr<RZPDFDocument> untitledDocument(const QByteArray &pdf);
};
