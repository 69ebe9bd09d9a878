/*
 * Places file attachments and sounds on a PDF page, and finds such annotations again to export,
 * play or extract what they hold. A placing command runs in a fixed order: placementFrom reads the
 * options and opens the document, place inserts the new object and gives it its file, and finish
 * keeps or removes the object and saves. The Placement carries the document, page and chosen file
 * between those steps. The reading commands share annotationFrom, which opens the document and
 * picks one object by page and index. Bad options and unusable files end a command by exception,
 * while a refusal by the recorder or player prints a line and returns 1.
 */
#include "DocCommand.h"
#include "FileAudioSystem.h"
#include "ImprintCommandSupport.h"
#include "OpenedDocument.h"

#include "model/annotations/RZPDFAnnotationFileAttachment.h"
#include "model/annotations/RZPDFAnnotationSound.h"
#include "model/document/RZPDFDocument.h"
#include "model/page/RZPDFPage.h"
#include "model/sidebar/AttachmentFiles.h"
#include "model/sound/PlayerState.h"
#include "model/sound/SoundRecorderModel.h"
#include "platform/UserDefaults.h"

#include <QBPDFKit/annotations/QBPDFSound.h>
#include <QBPDFKit/annotations/QBPDFSoundSamples.h>
#include <QBPDFKit/files/QBPDFFile.h>

namespace {

// Filled by placementFrom and then handed to place and finish. It holds the opened document next
// to the page, so both stay at hand until finish has saved.
struct Placement
{
    OpenedDocument opened;
    std::shared_ptr<RZPDFPage> page;
    // Counts from 1; 0 stands for no usable --page and is refused as a usage error.
    qsizetype pageNumber = 0;
    QPointF at;
    QString out;
    // The file the sheet chose; empty for --cancel.
    QString chosen;
};

// The options of a command that places an icon, its own options taken before: `valid` says
// whether they were.
Placement placementFrom(QStringList &arguments, const OpenAnswers &answers, const char *usage, bool valid)
{
    // Options are taken out of the list first, so that what remains can be checked to be the one
    // FILE argument, which is then read with first().
    Placement placement;
    placement.pageNumber = DocArgs::takePageNumber(arguments);
    placement.out = DocArgs::takeOption(arguments, QStringLiteral("-o"));
    const std::optional<QPointF> at = ImprintArgs::takePair(arguments, QStringLiteral("--at"));
    DocArgs::expectPositional(arguments, 1);
    // Thrown before the document is opened, so wrong options never get as far as reading or
    // writing a file.
    if (placement.pageNumber == 0 || placement.out.isEmpty() || !at || !valid)
        throw DocUsageError{QString::fromUtf8(usage)};
    placement.at = *at;
    placement.opened = openDocument(arguments.first(), answers);
    placement.page = ImprintArgs::page(*placement.opened.document, placement.pageNumber);
    // The page's objects are read before the new one joins them.
    placement.page->imprints();
    return placement;
}

// The options of a command that places an icon and ends its sheet with a file or Cancel.
Placement placementFrom(QStringList &arguments, const OpenAnswers &answers, const char *usage)
{
    const QString chosen = DocArgs::takeOption(arguments, QStringLiteral("--file"));
    const bool cancel = DocArgs::takeFlag(arguments, QStringLiteral("--cancel"));
    // Exactly one of --file and --cancel must be given. With --file alone the test is false ==
    // false, with --cancel alone true == true, and both pass. Both together give false == true and
    // neither gives true == false, so both cases end in the usage error.
    Placement placement = placementFrom(arguments, answers, usage, chosen.isEmpty() == cancel);
    placement.chosen = chosen;
    return placement;
}

// Keeps the placed object when the sheet chose something it could take, else takes it away.
// `detail` is none when nothing was taken: "KIND PAGE INDEX DETAIL", else "removed".
void finish(Placement &placement, const std::shared_ptr<RZPDFImprint> &placed, const QString &kind,
            const std::optional<QString> &detail)
{
    // The object is already on the page here, put there by place. The printed index is its
    // position in the page's list plus 1, so the first object prints 1, the numbering that the
    // --index option of the reading commands uses.
    if (detail) {
        writeLine(QStringLiteral("%1 %2 %3 ").arg(kind).arg(placement.pageNumber).arg(placement.page->imprints()->indexOf(placed) + 1)
                  + *detail);
        placement.opened.document->setDocumentEdited(true);
        placement.page->pageChanged();
    } else {
        // A cancelled sheet takes the object off again without marking the document as edited.
        placement.page->removeImprint(placed);
        writeLine(QStringLiteral("removed"));
    }
    // Runs on both paths, so OUT is written after a cancel too.
    saveDocument(*placement.opened.document, placement.out);
}

// Places the new object and ends its sheet with the chosen file; a file it cannot take fails.
template <class Placed>
void place(const Placement &placement, const std::shared_ptr<Placed> &placed, bool (Placed::*take)(const QString &),
           const QString &failure)
{
    // The object joins the page before it gets its file. If the file is refused, the exception
    // skips finish, so nothing is saved. With no chosen file the object stays empty, which the
    // caller sees as a missing detail and finish answers by removing it.
    placement.page->insertImprint(placed);
    if (!placement.chosen.isEmpty() && !((*placed).*take)(placement.chosen))
        throw DocFailure{failure};
}

// Used twice, as the text of the usage error and in the command's registration below, so the two
// cannot drift apart.
constexpr const char *attachUsage = "attach FILE -o OUT --page N --at X Y (--file PATH | --cancel)";

int runAttach(QStringList arguments, const OpenAnswers &answers)
{
    Placement placement = placementFrom(arguments, answers, attachUsage);
    const auto attachment = RZPDFAnnotationFileAttachment::attachmentAt(placement.at, placement.page);
    place(placement, attachment, &RZPDFAnnotationFileAttachment::attachFileAtPath,
          QStringLiteral("\u201c%1\u201d could not be attached.").arg(placement.chosen));
    // After --cancel there is no file, so detail stays unset and finish removes the icon.
    const auto file = attachment->file();
    std::optional<QString> detail;
    // A file a.txt of 5 bytes, placed on page 2 as the third object, prints "attachment 2 3 a.txt
    // 5". Data that cannot be had counts as 0 bytes.
    if (file)
        detail = QStringLiteral("%1 %2").arg(file->fileName()).arg(file->data().value_or(QByteArray()).size());
    finish(placement, attachment, QStringLiteral("attachment"), detail);
    return 0;
}

constexpr const char *soundUsage = "sound FILE -o OUT --page N --at X Y (--file AUDIO | --cancel)";

// "RATE CHANNELS BITS ENCODING" of the annotation's sound; none without one.
std::optional<QString> soundDetail(const RZPDFAnnotationSound &annotation)
{
    const auto sound = annotation.sound();
    // Looked up by the integer value of encodingFormat, so the order of the names has to follow
    // that enum.
    static const char *const encodings[] = {"Raw", "Signed", "muLaw", "ALaw"};
    if (!sound)
        return std::nullopt;
    // A stereo sound of 16-bit signed samples at 44100 Hz gives "44100 2 16 Signed".
    return QStringLiteral("%1 %2 %3 %4")
        .arg(sound->sampleRate())
        .arg(sound->numberOfChannels())
        .arg(sound->bitsPerSample())
        .arg(QString::fromLatin1(encodings[int(sound->encodingFormat())]));
}

int runSound(QStringList arguments, const OpenAnswers &answers)
{
    Placement placement = placementFrom(arguments, answers, soundUsage);
    const auto annotation = RZPDFAnnotationSound::soundAt(placement.at, placement.page);
    place(placement, annotation, &RZPDFAnnotationSound::setSoundFromFile, QStringLiteral("The sound could not be read."));
    // The detail is read after place has run, because only then does the annotation have its
    // sound. After --cancel it has none, so soundDetail returns nothing and the icon goes.
    finish(placement, annotation, QStringLiteral("sound"), soundDetail(*annotation));
    return 0;
}

constexpr const char *soundRecordUsage = "sound-record FILE -o OUT --page N --at X Y (--seconds S | --from AUDIO)";

// Records through the recorder sheet's model, from the microphone for S seconds or from the
// samples of AUDIO, then ends the sheet with OK, as the window does.
int runSoundRecord(QStringList arguments, const OpenAnswers &answers)
{
    const QString from = DocArgs::takeOption(arguments, QStringLiteral("--from"));
    const QString seconds = DocArgs::takeOption(arguments, QStringLiteral("--seconds"));
    // Exactly one of --from and --seconds must be given. This calls the overload with the extra
    // flag, since the command has no --file or --cancel; chosen stays empty until the recording is
    // done.
    Placement placement = placementFrom(arguments, answers, soundRecordUsage, from.isEmpty() != seconds.isEmpty());
    // Built even when --from is missing, though the recorder is then given the standard audio
    // system. It is declared before the recorder and is therefore destroyed after it, so the
    // recorder never outlives the system it was given.
    FileAudioSystem file(from);
    SoundRecorderModel recorder(from.isEmpty() ? AudioSystem::standard() : file, UserDefaults::standard());
    recorder.appear();
    // Seconds may have a fraction and are turned into whole milliseconds: 2.5 becomes 2500.
    if (from.isEmpty())
        recordFor(recorder, qint64(seconds.toDouble() * 1000));
    else
        file.record(recorder);
    // Checked before the annotation is made, so a refused recording leaves the page as it was and
    // writes no OUT.
    if (!recorder.hasSound()) {
        writeLine(QStringLiteral("refused %1").arg(recorder.message()));
        return 1;
    }
    const auto annotation = RZPDFAnnotationSound::soundAt(placement.at, placement.page);
    // The recording now stands in for the file a sheet would have chosen, so place and finish work
    // as they do for the sound command.
    placement.chosen = recorder.recordedPath();
    place(placement, annotation, &RZPDFAnnotationSound::setSoundFromFile, QStringLiteral("The sound could not be read."));
    finish(placement, annotation, QStringLiteral("sound"), soundDetail(*annotation));
    return 0;
}

// The caller passes in opened so that the document stays open after the return, while the
// annotation is in use. Callers take their own options first, because the first argument left is
// taken as FILE; it is removed from the list, which is why they then expect 0 positional
// arguments.
template <class Kind>
std::shared_ptr<Kind> annotationFrom(QStringList &arguments, const OpenAnswers &answers, OpenedDocument &opened)
{
    const qsizetype pageNumber = DocArgs::takePageNumber(arguments);
    const QString index = DocArgs::takeOption(arguments, QStringLiteral("--index"));
    if (pageNumber == 0 || index.isEmpty() || arguments.isEmpty())
        throw DocUsageError{QStringLiteral("needs --page N and --index I")};
    opened = openDocument(arguments.takeFirst(), answers);
    const auto page = ImprintArgs::page(*opened.document, pageNumber);
    // The cast gives null when the object at that index is of another kind, which is reported as a
    // failure.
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
    // The tests run left to right and stop at the first that fails, so the output file is tried
    // only for a sound that exists and is playable.
    if (!sound || !RZPDFAnnotationSound::isPlayable(*sound) || !sound->writeAudioFile(out))
        throw DocFailure{QStringLiteral("The sound could not be read.")};
    // Counts samples per channel: a size of 88200 in 2 channels prints 44100.
    writeLine(QStringLiteral("samples %1").arg(sound->linearSamples().size() / sound->numberOfChannels()));
    return 0;
}

// The sound's length in milliseconds, read piece by piece as the player reads it.
qint64 lengthOf(const QBPDFSound &sound)
{
    QBPDFSoundSamples samples(sound);
    QList<qint16> piece(32768);
    qint64 count = 0;
    // A read of 0 ends the loop. The count covers the samples of all channels together.
    while (const qsizetype read = samples.read(piece.data(), piece.size()))
        count += read;
    // For 176400 samples in stereo at 44100 Hz this is 176400000 / 88200 = 2000. Multiplying by
    // 1000 first keeps the part of a second that integer division would drop. The rate must not be
    // 0, which runSoundPlay checks before calling.
    return count * 1000 / (sound.sampleRate() * sound.numberOfChannels());
}

int runSoundPlay(QStringList arguments, const OpenAnswers &answers)
{
    OpenedDocument opened;
    const auto annotation = annotationFrom<RZPDFAnnotationSound>(arguments, answers, opened);
    DocArgs::expectPositional(arguments, 0);
    PlayerState player(AudioSystem::standard());
    player.setSoundAnnotation(annotation);
    player.appear();
    if (!player.playEnabled()) {
        writeLine(QStringLiteral("refused %1").arg(player.message()));
        return 1;
    }
    const auto sound = annotation->sound();
    // The sound's length and some time to spare.
    const qint64 length = sound && sound->sampleRate() > 0 ? lengthOf(*sound) : 0;
    // The limit is in milliseconds: a sound of 2000 gets 7000 to finish before it is reported as
    // stopped.
    if (!playToEnd(player, length + 5000)) {
        writeLine(QStringLiteral("stopped %1").arg(player.message()));
        return 1;
    }
    writeLine(QStringLiteral("played %1").arg(length));
    return 0;
}

// The run functions are not called by name; each is handed to a DocCommand object that is
// constructed during static initialization.
const DocCommand attachCommand("attach", attachUsage,
                               "places a file attachment and ends its sheet with a file or Cancel, then saves", runAttach);
const DocCommand soundCommand("sound", soundUsage,
                              "places a sound and ends its recorder with an audio file or Cancel, then saves", runSound);
const DocCommand soundRecordCommand("sound-record", soundRecordUsage,
                                    "places a sound and records it as the recorder sheet does, then saves", runSoundRecord);
const DocCommand soundPlayCommand("sound-play", "sound-play FILE --page N --index I",
                                  "plays a sound annotation as its playback panel does", runSoundPlay);
const DocCommand soundExportCommand("sound-export", "sound-export FILE --page N --index I -o OUT.wav",
                                    "writes a sound annotation's samples as an audio file", runSoundExport);

} // namespace

// The files of a file-attachment annotation, written into DIR as the window's Save does.
int runExtractAnnotationFiles(QStringList arguments, const OpenAnswers &answers)
{
    // Stands outside the unnamed namespace because runExtract in AttachmentsCommands.cpp calls it.
    // The folder option must be taken before annotationFrom reads the first remaining argument as
    // FILE.
    const QString folder = DocArgs::takeOption(arguments, QStringLiteral("-o"));
    OpenedDocument opened;
    const auto annotation = annotationFrom<RZPDFAnnotationFileAttachment>(arguments, answers, opened);
    DocArgs::expectPositional(arguments, 0);
    if (folder.isEmpty())
        throw DocUsageError{QStringLiteral("extract needs -o DIR")};
    // Holds one file or none; an annotation without a file leaves the list empty, and the command
    // still returns 0.
    QList<std::shared_ptr<QBPDFFile>> files;
    if (annotation->file())
        files.append(annotation->file());
    // An empty skipped text means the file was written; otherwise it is printed after the name as
    // the reason.
    for (const AttachmentFiles::Saved &saved : AttachmentFiles(files).saveFilesToFolder(folder))
        writeLine(saved.skipped.isEmpty() ? QStringLiteral("wrote %1 %2").arg(saved.name).arg(saved.bytes)
                                          : QStringLiteral("skipped %1 %2").arg(saved.name, saved.skipped));
    return 0;
}
