/*
 * Builds the relative path that leads from a base folder to a target, both given as URLs: each is
 * split into normalised, still percent-encoded components, and whatever follows their common start
 * becomes ".." steps up and names down.
 */
#include <QBPDFKit/files/RelativeFilePath.h>

#include <QStringList>

namespace qbpdf {

namespace {

QStringList standardisedComponents(const QUrl &url)
{
    QStringList components;
    for (const QString &component : url.toString(QUrl::FullyEncoded).split(u'/', Qt::SkipEmptyParts)) {
        if (component == u".")
            continue;
        if (component == u".." && !components.isEmpty() && components.last() != u"..")
            components.removeLast();
        else
            components.append(component);
    }
    return components;
}

}

QString pathStringRelativeToFileURL(const QUrl &url, const QUrl &base)
{
    QStringList target = standardisedComponents(url);
    QStringList folder = standardisedComponents(base);
    QStringList ups;
    QStringList downs;
    while (folder.size() > target.size()) {
        folder.removeLast();
        ups.append(QStringLiteral(".."));
    }
    // For target /a/b/c.pdf and base /a/d, "c.pdf" goes to the downs here, then b and d are
    // dropped for one "..", giving "../b/c.pdf".
    while (target.size() > folder.size())
        downs.prepend(target.takeLast());
    // Equal lengths from here on: both shrink together until what is left is shared.
    while (target != folder) {
        downs.prepend(target.takeLast());
        folder.removeLast();
        ups.append(QStringLiteral(".."));
    }
    return ups.join(u'/') + (ups.isEmpty() ? QStringLiteral("./") : QStringLiteral("/")) + downs.join(u'/');
}

}
