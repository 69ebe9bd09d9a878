#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <memory>

class QBPDFDocument;

// Which links of an imported page are followed: the scope rules, the fragment removal and the
// excluded extensions, and the one form in which addresses are compared. Pure functions; any
// thread.
class WebImportLinks
{
public:
    // How far links are followed from the first page.
    enum Scope { sameFolder = 0, sameSite = 1, anywhere = 2 };

    // gif, png, jpg, pdf, jpeg, tiff, tif, zip, gzip, dmg, tar.
    static QStringList defaultExcludedExtensions();
    // The link without its fragment; a query written after the fragment stays.
    static QUrl withoutFragment(const QUrl &link);
    // The form addresses are compared in: fully encoded, without fragment (a trailing slash
    // still counts).
    static QString comparable(const QUrl &link);
    // Whether the lower-cased extension of the link's last path component, the query cut off,
    // is in `excluded`.
    static bool isExcluded(const QUrl &link, const QStringList &excluded);
    // The folder a first page's links must lie in for the same-folder scope.
    static QString folderPrefix(const QString &base);
    // The links kept of `links` (fragments removed) for an import whose first page is `first`;
    // `ignored` receives the links dropped for their scheme or scope. A file link is followed
    // only when the first page is a local file, so that a web page cannot pull local files
    // into the document.
    static QList<QUrl> filter(const QList<QUrl> &links, const QUrl &first, int scope, QList<QUrl> *ignored);
    // The web links printed on the document's pages, in page and annotation order, without
    // the excluded ones.
    static QList<QUrl> webLinksOf(QBPDFDocument &document, const QStringList &excluded);
};
