#pragma once

#include <QString>
#include <QUrl>

// The engine's resources are compiled into the library as Qt resources under ":/QBPDFKit/",
// so lookups need no lock and cannot fail for a missing bundle. Any thread; never throws.

// The URL ("qrc:/QBPDFKit/<name>.<extension>") of a resource of the engine, or an invalid URL
// when the engine has no such resource. Open it with QFile(qbpdf::resourcePath(...)).
QUrl QBPDFURLForBundleResource(const QString &name, const QString &extension);
namespace qbpdf {

// The resource path (":/QBPDFKit/<name>.<extension>") for QFile, or empty when absent.
QString resourcePath(const QString &name, const QString &extension);

} // namespace qbpdf
// The engine's localized text for the key (the key itself when no translation is loaded).
QString QBPDFLocalizedString(const QString &key);
