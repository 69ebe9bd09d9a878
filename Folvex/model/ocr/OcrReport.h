#pragma once

#include <QString>
#include <QtGlobal>
#include <optional>

// What the end of an OCR run or a form-field detection tells the user: a sound, a desktop
// notification and, for a failure the user did not cause, an alert on the window.
struct OcrReport
{
    enum class Sound { completed, failed };
    struct Message
    {
        QString title;
        QString text;
        bool operator==(const Message &) const = default;
    };

    Sound sound = Sound::completed;
    std::optional<Message> notification;
    std::optional<Message> alert;

    // The report of a run that `succeeded` (or not) with its message type (OcrRun::MessageType):
    // a cancelled run ends with the failure sound alone; a failure is alerted only with
    // `showAlerts` (a script waiting for the outcome reports it itself). `documentName` is the
    // name the window shows.
    static OcrReport of(bool succeeded, bool cancelled, qint64 messageType, bool showAlerts, const QString &documentName);
};
