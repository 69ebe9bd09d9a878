/*
 * Chooses the sound, the notification and the alert for a finished run from its outcome flags and
 * message type. Cancellation is decided first, then success, then the kind of failure, and each
 * case returns as soon as its report is complete.
 */
#include "model/ocr/OcrReport.h"

#include "model/ocr/OcrRun.h"

#include <QCoreApplication>

namespace {

QString text(const char *source)
{
    return QCoreApplication::translate("OcrReport", source);
}

} // namespace

OcrReport OcrReport::of(bool succeeded, bool cancelled, qint64 messageType, bool showAlerts, const QString &documentName)
{
    OcrReport report;
    // Tested before success, because a cancelled run with some recognised pages also counts as
    // succeeded.
    if (cancelled) {
        report.sound = Sound::failed;
        return report;
    }
    if (succeeded) {
        // The message type means something only together with `succeeded`: the value 1 is
        // `fieldsDone` here but `somePagesFailed` after a failure.
        report.notification = messageType == OcrRun::fieldsDone
            ? Message{text("Form Fields Detected"), text("Form fields were added to \u201c%1\u201d.").arg(documentName)}
            : Message{text("Text Recognized"), text("The text of \u201c%1\u201d can now be selected and searched.").arg(documentName)};
        return report;
    }
    report.sound = Sound::failed;
    const bool fields = messageType == OcrRun::fieldsFailed;
    const QString notRecognized = text("The text of \u201c%1\u201d could not be recognized.").arg(documentName);
    report.notification = fields ? Message{text("Form Field Detection Failed"),
                                           text("No form fields could be detected in \u201c%1\u201d.").arg(documentName)}
                                 : Message{text("Text Recognition Failed"), notRecognized};
    // The notification is already set, so a caller that suppresses alerts still gets it.
    if (!showAlerts)
        return report;
    // Detection recognises the page first, so its alert says what could not be read.
    if (fields)
        report.alert = Message{text("Form Field Detection Failed"), notRecognized};
    else if (messageType == OcrRun::allPagesFailed)
        report.alert = Message{text("Optical Character Recognition (OCR) failed"),
                               text("This could be due to low-resolution, handwritten, or unusual input.")};
    else
        report.alert = Message{text("OCR failed on some pages"),
                               text("Some pages could not be recognized; they are unchanged.")};
    return report;
}
