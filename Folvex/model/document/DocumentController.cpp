/*
 * Keeps the recent documents in the user defaults, and in memory the destinations of linked files
 * and a flag that suppresses one Open dialog. File type lists are built on each call from Qt's
 * image formats and the word-processor import, so the dialog and the help text agree. A link goes
 * through two calls: the first checks the file and records the destination, the second hands it
 * out once. Both turn the path into an absolute one, which is the key they share.
 */
#include "model/document/DocumentController.h"

#include "model/import/WordDocumentImport.h"
#include "platform/UserDefaults.h"

#include <QFile>
#include <QFileInfo>
#include <QImageReader>

namespace {

// Encapsulated PostScript is not offered, although an image plug-in may read it.
const QStringList postScriptFormats = {u"eps"_s, u"epsf"_s, u"epsi"_s, u"ps"_s};

// A PDF by its content: the header within the first kilobyte, as readers accept it.
bool isPDFByContent(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) && file.read(1024).contains("%PDF-");
}

} // namespace

DocumentController::DocumentController(UserDefaults &defaults)
    : m_defaults(defaults)
{
}

QStringList DocumentController::imageSuffixes()
{
    QStringList suffixes;
    for (const QByteArray &format : QImageReader::supportedImageFormats()) {
        // Lower case comes first, so that both the PostScript exclusion and the duplicate test
        // compare like with like.
        const QString suffix = QString::fromLatin1(format).toLower();
        if (!postScriptFormats.contains(suffix) && !suffixes.contains(suffix))
            suffixes.append(suffix);
    }
    return suffixes;
}

QStringList DocumentController::openNameFilters()
{
    QStringList patterns{u"*.pdf"_s};
    // The text documents the open path converts; nothing it would refuse.
    for (const QString &suffix : imageSuffixes() + WordDocumentImport::fileSuffixes())
        patterns.append(u"*."_s + suffix);
    // The picture and import lists come from separate sources, so a suffix found in both is
    // reduced to one pattern.
    patterns.removeDuplicates();
    return {QObject::tr("Documents (%1)").arg(patterns.join(u' ')), QObject::tr("All files (*)")};
}

QString DocumentController::openableFileTypes()
{
    return QObject::tr("PDF files (known by their content, whatever their name); pictures (%1); text and "
                       "word-processor documents (%2)")
        .arg(imageSuffixes().join(u", "_s), WordDocumentImport::fileSuffixes().join(u", "_s));
}

QStringList DocumentController::recentDocuments() const
{
    QStringList recent;
    // The stored list is cleaned while reading: empty entries, repeats and anything past the limit
    // are dropped, whatever the defaults hold.
    for (const QVariant &value : m_defaults.arrayForKey(recentDocumentsKey)) {
        const QString path = value.toString();
        if (!path.isEmpty() && !recent.contains(path) && recent.size() < kMaxRecentDocuments)
            recent.append(path);
    }
    return recent;
}

void DocumentController::noteNewRecentDocument(const QString &path)
{
    const QString absolute = QFileInfo(path).absoluteFilePath();
    QStringList recent = recentDocuments();
    // Removing before prepending moves a known path to the front instead of listing it twice. With
    // ten other paths stored, the new one makes eleven and the cut below drops the oldest.
    recent.removeAll(absolute);
    recent.prepend(absolute);
    m_defaults.setObject(recentDocumentsKey, QVariant(recent.mid(0, kMaxRecentDocuments)));
}

void DocumentController::clearRecentDocuments()
{
    m_defaults.removeObject(recentDocumentsKey);
}

DocumentController::LinkedFile DocumentController::openPDFAtPath(const QString &path,
                                                                  const std::shared_ptr<QBPDFDestination> &destination)
{
    // A folder is not a regular file, so it counts as missing too.
    if (!QFileInfo(path).isFile())
        return LinkedFile::missing;
    if (!path.endsWith(u"pdf"_s, Qt::CaseInsensitive) || !isPDFByContent(path))
        return LinkedFile::notPDF;
    // A second link to the same file replaces the destination still waiting there.
    m_destinationsToOpenForDocuments.insert(QFileInfo(path).absoluteFilePath(), destination);
    return LinkedFile::openHere;
}

std::shared_ptr<QBPDFDestination> DocumentController::destinationToOpenDocumentAtPath(const QString &path)
{
    return m_destinationsToOpenForDocuments.take(QFileInfo(path).absoluteFilePath());
}

bool DocumentController::mayShowOpenPanel(bool fullyLaunched, bool showOpenFileOnLaunch)
{
    // The flag is cleared before the launch state and the preference are looked at, so a request
    // uses it up even if those would have refused the dialog anyway.
    const bool show = !std::exchange(m_reopenDocumentRequested, false);
    return show && (fullyLaunched || showOpenFileOnLaunch);
}
