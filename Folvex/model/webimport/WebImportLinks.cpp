/*
 * Collects the link annotations of a printed page and decides which of them an import may follow.
 * webLinksOf() gathers the URLs and leaves out excluded extensions; filter() then strips fragments
 * and tests scheme and scope against the first page. The tests work on the fully encoded text of
 * an address, so prefixes are compared in one form. No state is kept between calls.
 */
#include "model/webimport/WebImportLinks.h"

#include <QBPDFKit/annotations/QBPDFAnnotationLink.h>
#include <QBPDFKit/annotations/QBPDFAnnotationType.h>
#include <QBPDFKit/document/QBPDFDocument.h>
#include <QBPDFKit/navigation/QBPDFDestination.h>
#include <QBPDFKit/page/QBPDFPage.h>

using namespace Qt::StringLiterals;

namespace {

bool isFile(const QString &address)
{
    return address.startsWith(u"file://"_s);
}

bool hasAcceptedScheme(const QString &address)
{
    // QUrl lower-cases the scheme, so these prefixes are enough. Others, such as mailto, are
    // dropped.
    return address.startsWith(u"http://"_s) || address.startsWith(u"https://"_s) || isFile(address);
}

// Whether a link stays within the scope of the first page `base`.
bool inScope(const QUrl &link, const QString &address, const QUrl &first, const QString &base, int scope)
{
    if (scope == WebImportLinks::anywhere)
        return isFile(base) || !isFile(address);
    // A first page on disk has no host to compare, so the same site means any file here.
    if (isFile(base))
        return scope == WebImportLinks::sameSite ? isFile(address)
                                                 : address.startsWith(WebImportLinks::folderPrefix(base));
    // Only the host is compared, so http and https pages of one host count as one site. The folder
    // test below compares the scheme too, as part of the prefix.
    if (scope == WebImportLinks::sameSite)
        return link.host() == first.host() && !isFile(address);
    return address.startsWith(WebImportLinks::folderPrefix(base));
}

} // namespace

QStringList WebImportLinks::defaultExcludedExtensions()
{
    return {u"gif"_s, u"png"_s, u"jpg"_s, u"pdf"_s, u"jpeg"_s, u"tiff"_s, u"tif"_s, u"zip"_s, u"gzip"_s, u"dmg"_s, u"tar"_s};
}

QUrl WebImportLinks::withoutFragment(const QUrl &link)
{
    const QString address = link.toString(QUrl::FullyEncoded);
    const qsizetype hash = address.indexOf(u'#');
    if (hash < 0)
        return link;
    // A query behind the fragment is joined on again: a.html#top?x=1 becomes a.html?x=1.
    const qsizetype query = address.indexOf(u'?', hash);
    return QUrl(address.left(hash) + (query < 0 ? QString() : address.mid(query)), QUrl::StrictMode);
}

QString WebImportLinks::comparable(const QUrl &link)
{
    return withoutFragment(link).toString(QUrl::FullyEncoded);
}

bool WebImportLinks::isExcluded(const QUrl &link, const QStringList &excluded)
{
    QString address = link.toString(QUrl::FullyEncoded);
    const qsizetype query = address.lastIndexOf(u'?');
    if (query >= 0)
        address.truncate(query);
    // For img/Photo.JPG?size=2 the name is Photo.JPG and the extension compared is jpg, so entries
    // of the excluded list must be lower case and without a dot.
    const QString name = address.mid(address.lastIndexOf(u'/') + 1);
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot >= 0 && excluded.contains(name.mid(dot + 1).toLower());
}

QString WebImportLinks::folderPrefix(const QString &base)
{
    const qsizetype first = base.indexOf(u'/');
    if (first < 0)
        return base;
    const qsizetype last = base.lastIndexOf(u'/');
    // The last slash is still one of the two after the scheme, so the address is a bare host. It
    // gets a slash of its own; cutting there would leave only the scheme and match every host.
    if (last == first || last == first + 1)
        return base + u'/';
    return base.left(last + 1);
}

QList<QUrl> WebImportLinks::filter(const QList<QUrl> &links, const QUrl &first, int scope, QList<QUrl> *ignored)
{
    const QString base = first.toString(QUrl::FullyEncoded);
    QList<QUrl> kept;
    for (const QUrl &found : links) {
        const QUrl link = withoutFragment(found);
        const QString address = link.toString(QUrl::FullyEncoded);
        if (hasAcceptedScheme(address) && inScope(link, address, first, base, scope))
            kept.append(link);
        else if (ignored)
            ignored->append(link);
    }
    return kept;
}

QList<QUrl> WebImportLinks::webLinksOf(QBPDFDocument &document, const QStringList &excluded)
{
    QList<QUrl> links;
    for (const auto &page : document.pages()) {
        for (const auto &annotation : page->annotationImprints()) {
            if (annotation->annotationType() != QBPDFAnnotationTypeLink)
                continue;
            // The type check above is what makes this unchecked cast valid.
            const auto destination = std::static_pointer_cast<QBPDFAnnotationLink>(annotation)->destination();
            if (!destination || destination->type() != QBPDFDestinationTypeURL)
                continue;
            const QUrl link(destination->URL());
            if (link.isValid() && !isExcluded(link, excluded))
                links.append(link);
        }
    }
    return links;
}
