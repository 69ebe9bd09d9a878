/*
 * Finds compiled-in resources and translates texts; the URL lookup builds on the path lookup, so
 * both agree on what exists.
 */
#include "resources/QBPDFBundle.h"

#include <QCoreApplication>
#include <QFile>

QString qbpdf::resourcePath(const QString &name, const QString &extension)
{
    const QString fileName = extension.isEmpty() ? name : name + u'.' + extension;
    // Refused so that a name cannot climb out of the engine's prefix.
    if (fileName.contains(QStringLiteral("..")))
        return {};
    const QString path = QStringLiteral(":/QBPDFKit/") + fileName;
    return QFile::exists(path) ? path : QString();
}

QUrl QBPDFURLForBundleResource(const QString &name, const QString &extension)
{
    const QString path = qbpdf::resourcePath(name, extension);
    // The path already begins with the colon that the scheme needs.
    return path.isEmpty() ? QUrl() : QUrl(QStringLiteral("qrc") + path);
}

QString QBPDFLocalizedString(const QString &key)
{
    return QCoreApplication::translate("QBPDFKit", key.toUtf8().constData());
}
