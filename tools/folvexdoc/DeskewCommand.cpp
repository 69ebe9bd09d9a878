/*
 * Straightens scanned pages with answers from an external program and reports what was found for
 * each page. SkewDetection asks the service through RZPDFTavrelWrapper while a local event loop
 * waits for it to finish. Its answers are then turned into one correction run, which is carried to
 * its end before any undo and before the save. The page lines come from the detection's own
 * records, so they are printed even if the correction was undone or the detection cancelled.
 */
#include "DocCommand.h"
#include "ExportArgs.h"
#include "OpenedDocument.h"

#include "model/commands/PageContentRun.h"
#include "model/document/RZPDFDocument.h"
#include "services/ocr/SkewDetection.h"

#include <QBPDFKit/support/UndoManager.h>

#include <QEventLoop>
#include <QProcess>

namespace {

// States other than done and timed out all print as skipped.
QString stateName(SkewDetection::State state)
{
    switch (state) {
    case SkewDetection::State::done:
        return QStringLiteral("done");
    case SkewDetection::State::timedOut:
        return QStringLiteral("timeout");
    default:
        return QStringLiteral("skipped");
    }
}

// Detects each page's quarter turn and skew with the service CMD (started as a program with its
// arguments, never through a shell), applies them as one undo step (undone with --undo), saves;
// prints "page N ROT SKEW STATE" and "undo NAME".
int runDeskew(QStringList arguments, const OpenAnswers &answers)
{
    const QString out = DocArgs::takeOption(arguments, QStringLiteral("-o"));
    const QString range = DocArgs::takeOption(arguments, QStringLiteral("--pages"));
    // Splits at spaces but keeps quoted parts together, so tool "my file" -x gives three parts.
    // The first is the program and the rest its arguments; a missing option gives an empty list,
    // which is refused below.
    const QStringList service = QProcess::splitCommand(DocArgs::takeOption(arguments, QStringLiteral("--service")));
    const QString timeoutText = DocArgs::takeOption(arguments, QStringLiteral("--timeout"));
    const QString cancelText = DocArgs::takeOption(arguments, QStringLiteral("--cancel-after"));
    const bool undo = DocArgs::takeFlag(arguments, QStringLiteral("--undo"));
    DocArgs::expectPositional(arguments, 1);
    // Starts as true when the option is absent, so that only a text that was given and failed to
    // parse is refused. The same holds for cancelRead.
    bool timeoutRead = timeoutText.isEmpty();
    const double seconds = timeoutText.isEmpty() ? 60 : timeoutText.toDouble(&timeoutRead);
    bool cancelRead = cancelText.isEmpty();
    // Without --cancel-after the value is -1, which no count of completed pages can equal.
    const qsizetype cancelAfter = cancelText.isEmpty() ? -1 : cancelText.toLongLong(&cancelRead);
    if (out.isEmpty() || service.isEmpty() || !timeoutRead || seconds <= 0 || seconds > 3600 || !cancelRead)
        throw DocUsageError{QStringLiteral("deskew needs -o OUT and --service CMD; --timeout takes 0 to 3600 seconds")};
    const OpenedDocument opened = openDocument(arguments.first(), answers);
    RZPDFDocument &document = *opened.document;
    if (!document.permissions().canModify())
        throw DocFailure{QStringLiteral("the document's permissions do not allow changing it")};
    // Fractions of a second are kept down to the millisecond: 1.5 becomes 1500.
    const auto timeout = std::chrono::milliseconds(qint64(seconds * 1000));
    SkewDetection detection(opened.document, ExportArgs::pageIndexesOrAll(range, document),
                            RZPDFTavrelWrapper({service.first(), service.mid(1)}, timeout), timeout);
    QEventLoop loop;
    QObject::connect(&detection, &SkewDetection::pageCounted, &detection, [&](qsizetype completed) {
        if (completed == cancelAfter)
            detection.cancel();
    });
    QObject::connect(&detection, &SkewDetection::finished, &loop, &QEventLoop::quit);
    detection.start();
    // The detection may already have ended inside start. Its finished signal would then have come
    // before the loop ran, where quit has no effect, and exec would wait for a signal that is not
    // coming again.
    if (!detection.hasEnded())
        loop.exec();
    // A cancelled detection corrects nothing, but the document is still saved and its pages
    // reported.
    if (!detection.isCancelled()) {
        const auto run = detection.correctionRun();
        run->runToEnd();
        // Checked before saving, so a failed correction leaves the output unwritten.
        if (run->error())
            throw DocFailure{*run->error()};
    }
    qbpdf::UndoManager &manager = document.undoManager();
    if (undo)
        manager.undo();
    saveDocument(document, out);
    for (const SkewDetection::Page &page : detection.pages()) {
        // A missing rotation prints as 0, just like a page that needs no turn, while a missing
        // skew prints as a dash and so differs from a measured 0.
        const qint64 turn = page.answer.rotation ? SkewDetection::rotationAngleFromRotation(*page.answer.rotation) : 0;
        const QString skew = page.answer.skew ? QString::number(*page.answer.skew) : QStringLiteral("-");
        writeLine(QStringLiteral("page %1 %2 %3 %4").arg(page.index + 1).arg(turn).arg(skew, stateName(page.state)));
    }
    // Read after the optional undo, so it names the step that could still be undone at the end.
    writeLine(QStringLiteral("undo ") + (manager.canUndo() ? manager.undoActionName() : QStringLiteral("none")));
    return 0;
}

const DocCommand deskewCommand("deskew",
                               "deskew FILE -o OUT [--pages A-B] --service CMD [--timeout S] [--cancel-after K] [--undo]",
                               "turns and straightens scanned pages by the OCR service's answers, then saves", runDeskew,
                               DocCommand::Needs::Gui);

} // namespace
