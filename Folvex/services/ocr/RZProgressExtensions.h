#pragma once

#include <QString>
#include <QtGlobal>

// What an OCR helper connection tells the page view running the OCR, and asks it. Called on the
// thread that runs the connection's exchange (an OCR worker), never on the main thread's behalf.
class RZProgressExtensions
{
public:
    virtual ~RZProgressExtensions() = default;
    // The helper passed a higher percentage than before.
    virtual void setProgress(float percent, int idNumber) = 0;
    // The helper converted more pages than before: converted ÷ pages to convert.
    virtual void setConvertProgress(float fraction, int idNumber) = 0;
    // Asked on every progress report and question of the helper.
    virtual bool isCancelled() = 0;
    // The helper registered.
    virtual void launchedOCRProcess(qint64 processId, int idNumber) = 0;
    // The helper could not be started: error −43 "Unable to Launch OCR Process" with the
    // reason as its recovery suggestion. Sent once per OCR action.
    virtual void ocrLaunchFailed(int code, const QString &description, const QString &suggestion) = 0;
};
