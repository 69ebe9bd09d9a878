#include "DocCommand.h"
#include "ImprintCommandSupport.h"
#include "OpenedDocument.h"

#include "model/annotations/RZPDFAnnotationFileAttachment.h"
#include "model/annotations/RZPDFAnnotationSound.h"
#include "model/document/RZPDFDocument.h"
#include "model/page/RZPDFPage.h"
#include "model/sidebar/AttachmentFiles.h"

#include <QBPDFKit/annotations/QBPDFSound.h>
#include <QBPDFKit/files/QBPDFFile.h>

namespace {

struct Placement
{
    OpenedDocument opened;
    std::shared_ptr<RZPDFPage> page;
    qsizetype pageNumber = 0;
    QPointF at;
    QString out;
    // The file the sheet chose; empty for --cancel.
    QString chosen;
};

// The options of a command that places an icon and ends its sheet with a file or Cancel.
Placement placementFrom(QStringList &arguments, const OpenAnswers &answers, const char *usage)
{
    Placement placement;
    placement.pageNumber = DocArgs::takePageNumber(arguments);
    placement.out = DocArgs::takeOption(arguments, QStringLiteral("-o"));
    const std::optional<QPointF> at = ImprintArgs::takePair(arguments, QStringLiteral("--at"));
    placement.chosen = DocArgs::takeOption(arguments, QStringLiteral("--file"));
    const bool cancel = DocArgs::takeFlag(arguments, QStringLiteral("--cancel"));
    DocArgs::expectPositional(arguments, 1);
    if (placement.pageNumber == 0 || placement.out.isEmpty() || !at || placement.chosen.isEmpty() == !cancel)
        throw DocUsageError{QString::fromUtf8(usage)};
    placement.at = *at;
    placement.opened = openDocument(arguments.first(), answers);
    placement.page = ImprintArgs::page(*placement.opened.document, placement.pageNumber);
    // The page's objects are read before the new one joins them.
    placement.page->imprints();
    return placement;
}

// Keeps the placed object when the sheet chose something it could take, else takes it away.
// `detail` is none when nothing was taken: "KIND PAGE INDEX DETAIL", else "removed".
void finish(Placement &placement, const std::shared_ptr<RZPDFImprint> &placed, const QString &kind,
            const std::optional<QString> &detail)
{
    if (detail) {
        writeLine(QStringLiteral("%1 %2 %3 ").arg(kind).arg(placement.pageNumber).arg(placement.page->imprints()->indexOf(placed) + 1)
                  + *detail);
        placement.opened.document->setDocumentEdited(true);
        placement.page->pageChanged();
    } else {
        placement.page->removeImprint(placed);
        writeLine(QStringLiteral("removed"));
    }
    saveDocument(*placement.opened.document, placement.out);
}

// Places the new object and ends its sheet with the chosen file; a file it cannot take fails.
template <class Placed>
void place(const Placement &placement, const std::shared_ptr<Placed> &placed, bool (Placed::*take)(const QString &),
           const QString &failure)
{
    placement.page->insertImprint(placed);
    if (!placement.chosen.isEmpty() && !((*placed).*take)(placement.chosen))
        throw DocFailure{failure};
}

constexpr const char *attachUsage = "attach FILE -o OUT --page N --at X Y (--file PATH | --cancel)";

int runAttach(QStringList arguments, const OpenAnswers &answers)
{
    Placement placement = placementFrom(arguments, answers, attachUsage);
    const auto attachment = RZPDFAnnotationFileAttachment::attachmentAt(placement.at, placement.page);
    place(placement, attachment, &RZPDFAnnotationFileAttachment::attachFileAtPath,
          QStringLiteral("\u201c%1\u201d could not be attached.").arg(placement.chosen));
    const auto file = attachment->file();
    std::optional<QString> detail;
    if (file)
        detail = QStringLiteral("%1 %2").arg(file->fileName()).arg(file->data().value_or(QByteArray()).size());
    finish(placement, attachment, QStringLiteral("attachment"), detail);
    return 0;
}

constexpr const char *soundUsage = "sound FILE -o OUT --page N --at X Y (--file AUDIO | --cancel)";

int runSound(QStringList arguments, const OpenAnswers &answers)
{
    Placement placement = placementFrom(arguments, answers, soundUsage);
    const auto annotation = RZPDFAnnotationSound::soundAt(placement.at, placement.page);
    place(placement, annotation, &RZPDFAnnotationSound::setSoundFromFile, QStringLiteral("The sound could not be read."));
    const auto sound = annotation->sound();
    static const char *const encodings[] = {"Raw", "Signed", "muLaw", "ALaw"};
    std::optional<QString> detail;
    if (sound)
        detail = QStringLiteral("%1 %2 %3 %4")
                     .arg(sound->sampleRate())
                     .arg(sound->numberOfChannels())
                     .arg(sound->bitsPerSample())
                     .arg(QString::fromLatin1(encodings[int(sound->encodingFormat())]));
    finish(placement, annotation, QStringLiteral("sound"), detail);
    return 0;
}

template <class Kind>
std::shared_ptr<Kind> annotationFrom(QStringList &arguments, const OpenAnswers &answers, OpenedDocument &opened)
{
    const qsizetype pageNumber = DocArgs::takePageNumber(arguments);
    const QString index = DocArgs::takeOption(arguments, QStringLiteral("--index"));
    if (pageNumber == 0 || index.isEmpty() || arguments.isEmpty())
        throw DocUsageError{QStringLiteral("needs --page N and --index I")};
    opened = openDocument(arguments.takeFirst(), answers);
    const auto page = ImprintArgs::page(*opened.document, pageNumber);
    const auto annotation = std::dynamic_pointer_cast<Kind>(ImprintArgs::imprint(*page, index.toLongLong()));
    if (!annotation)
        throw DocFailure{QStringLiteral("Object %1 is not of that kind.").arg(index)};
    return annotation;
}

int runSoundExport(QStringList arguments, const OpenAnswers &answers)
{
    const QString out = DocArgs::takeOption(arguments, QStringLiteral("-o"));
    OpenedDocument opened;
    const auto annotation = annotationFrom<RZPDFAnnotationSound>(arguments, answers, opened);
    DocArgs::expectPositional(arguments, 0);
    const auto sound = annotation->sound();
    if (out.isEmpty())
        throw DocUsageError{QStringLiteral("sound-export needs -o OUT.wav")};
    if (!sound || !RZPDFAnnotationSound::isPlayable(*sound) || !sound->writeAudioFile(out))
        throw DocFailure{QStringLiteral("The sound could not be read.")};
    writeLine(QStringLiteral("samples %1").arg(sound->linearSamples().size() / sound->numberOfChannels()));
    return 0;
}

const DocCommand attachCommand("attach", attachUsage,
                               "places a file attachment and ends its sheet with a file or Cancel, then saves", runAttach);
const DocCommand soundCommand("sound", soundUsage,
                              "places a sound and ends its recorder with an audio file or Cancel, then saves", runSound);
const DocCommand soundExportCommand("sound-export", "sound-export FILE --page N --index I -o OUT.wav",
                                    "writes a sound annotation's samples as an audio file", runSoundExport);

} // namespace

// The files of a file-attachment annotation, written into DIR as the window's Save does.
int runExtractAnnotationFiles(QStringList arguments, const OpenAnswers &answers)
{
    const QString folder = DocArgs::takeOption(arguments, QStringLiteral("-o"));
    OpenedDocument opened;
    const auto annotation = annotationFrom<RZPDFAnnotationFileAttachment>(arguments, answers, opened);
    DocArgs::expectPositional(arguments, 0);
    if (folder.isEmpty())
        throw DocUsageError{QStringLiteral("extract needs -o DIR")};
    QList<std::shared_ptr<QBPDFFile>> files;
    if (annotation->file())
        files.append(annotation->file());
    for (const AttachmentFiles::Saved &saved : AttachmentFiles(files).saveFilesToFolder(folder))
        writeLine(saved.skipped.isEmpty() ? QStringLiteral("wrote %1 %2").arg(saved.name).arg(saved.bytes)
                                          : QStringLiteral("skipped %1 %2").arg(saved.name, saved.skipped));
    return 0;
}
