#include "model/import/InertTextDocument.h"

#include <QImage>
#include <QUrl>

QVariant InertTextDocument::loadResource(int type, const QUrl &name)
{
    if (name.scheme() == u"data")
        return QTextDocument::loadResource(type, name);
    if (type != ImageResource)
        return QByteArray();
    // A null image would make Qt try the file itself.
    QImage nothing(1, 1, QImage::Format_ARGB32);
    nothing.fill(Qt::transparent);
    return nothing;
}

#include "moc_InertTextDocument.cpp"
