#pragma once

#include "services/ocr/OcrZoneReader.h"
#include "services/ocr/RZProgressExtensions.h"

#include <QList>
#include <QMutex>
#include <QObject>
#include <QRectF>
#include <QVariantList>
#include <array>
#include <atomic>
#include <memory>
#include <thread>
#include <vector>

class OcrHelperConnection;
class QBPDFImprint;
class RZPDFDocument;
class RZPDFImprint;
class RZPDFPage;

// One OCR run over chosen pages of a document: a queue of pages served by parallel workers, each
// on a thread of its own with its own helper connection. A page whose exchange with the helper
// breaks is queued again for a fresh helper, three runs at most. A worker builds a recognised
// page's invisible text layer; the main thread puts it on the page, in the order the workers
// deliver them, each as one undo step; a page the helper could not read keeps its content and
// is no longer offered. Cancel ends every helper at once; the run reports only after every
// worker has been joined, so no page changes after the report. Autosave waits while the run lasts. Main thread, except what the
// workers do behind it.
class OcrRun : public QObject, private RZProgressExtensions
{
    Q_OBJECT
public:
    static constexpr int kMaximumWorkers = 8;
    static constexpr int kMaximumRuns = 3;
    // The page results: the helper's own code once it replied (0: recognised), else kNotDone.
    static constexpr qint64 kNotDone = -1;
    // The message types of the report: on success 0 OCR, 1 form-field detection; on failure 1
    // some pages failed, 2 every page failed, 3 form-field detection failed.
    enum MessageType : qint64 { ocrDone = 0, fieldsDone = 1, somePagesFailed = 1, allPagesFailed = 2, fieldsFailed = 3 };

    struct Page
    {
        qsizetype index = 0;
        qint64 result = kNotDone;
        int runs = 0;
        QList<OcrFormField> fields;
        // The form fields made of the fields found, on the page.
        QList<std::shared_ptr<RZPDFImprint>> createdFields;
    };

    OcrRun(std::shared_ptr<RZPDFDocument> document, const QList<qsizetype> &pages, QObject *parent = nullptr);
    ~OcrRun() override;

    // All processors, less two above two; no more than the pages and never more than eight.
    static int workerCount(int processors, qsizetype pages);

    void setHelperProgram(const QString &program) { m_program = program; }
    void setLanguages(const QVariantList &languages) { m_languages = languages; }
    // Zero: workerCount for this machine.
    void setWorkers(int workers) { m_requestedWorkers = workers; }
    // Detects form fields instead of adding text: the pages keep their content and take a form
    // field for each input line and check box found, one undo step a page.
    void setDetectFormFields(bool detect) { m_detectFormFields = detect; }
    // Turns recognised pages upright and levels their content as the helper measured, in the
    // page's undo step (the preference "ocrDeskewAutomatically"); off, the text layer follows
    // the page as it is.
    void setStraightenPages(bool straighten) { m_straighten = straighten; }
    bool detectsFormFields() const { return m_detectFormFields; }

    // Cancels the run as soon as this many pages are counted, as Cancel pressed then would
    // (for scripted and measured runs); 0 never.
    void setCancelAfter(qsizetype pages) { m_cancelAfter = pages; }

    void start();
    // Any thread.
    void cancel();
    bool wasCancelled() const { return m_cancelled; }
    bool hasEnded() const { return m_ended; }
    int workers() const { return int(m_threads.size()); }
    const QList<Page> &pages() const { return m_pages; }
    // Whether the run counts as completed: every page recognised, or a cancelled run with at
    // least one; and its message type.
    bool succeeded() const;
    qint64 messageType() const;
    // 0 to 100, never going back.
    int progress() const { return m_progress; }
    // Why the helper could not be started, when it could not.
    QString launchFailure() const;

Q_SIGNALS:
    void progressChanged(int percent);
    void finished();

private:
    struct Delivery
    {
        qsizetype slot = 0;
        int runs = 0;
        qint64 result = kNotDone;
        // The page could not be drawn for the helper.
        bool unreadable = false;
        QList<OcrTextLine> lines;
        QList<OcrFormField> fields;
        // The helper's rotation code and skew of the page.
        qint64 rotation = 1;
        double skew = 0;
        // The text layer of the lines, built by the worker for the page as it will be shown.
        std::shared_ptr<QBPDFImprint> layer;
    };

    void work(int worker);
    // Cancel, with m_lock held.
    void cancelLocked();
    // A page that cannot be drawn: not tried again.
    static constexpr int kUnreadable = -1;
    // Recognises the page of `slot` with a helper of its own; the page run result.
    int recognize(int worker, qsizetype slot, Delivery &delivery);
    // The turn the helper read the page at, in degrees counter-clockwise.
    static qint64 turnOf(const Delivery &delivery);
    // Builds the text layer of a recognised page on the worker.
    void buildLayer(qsizetype slot, Delivery &delivery) const;
    void deliver(const Delivery &delivery);
    // The page's text layer, the page first straightened when the run does that.
    std::optional<bool> straightenAndApply(RZPDFPage &page, qsizetype index, const Delivery &delivery) const;
    void workerEnded();
    void end();
    void reportProgress();

    // RZProgressExtensions, called on the workers.
    void setProgress(float percent, int idNumber) override;
    void setConvertProgress(float, int) override { }
    bool isCancelled() override { return m_cancelled; }
    void launchedOCRProcess(qint64, int) override { }
    void ocrLaunchFailed(int code, const QString &description, const QString &suggestion) override;

    std::shared_ptr<RZPDFDocument> m_document;
    QString m_program;
    QVariantList m_languages;
    int m_requestedWorkers = 0;
    bool m_detectFormFields = false;
    bool m_straighten = false;
    QList<Page> m_pages;
    // Sizes of the pages (upright), taken on the main thread for the workers.
    QList<QRectF> m_bounds;

    // Guards the queue, the run counts, the counted pages and the live connections.
    mutable QMutex m_lock;
    QList<qsizetype> m_queue;
    QList<int> m_runs;
    qsizetype m_counted = 0;
    qsizetype m_cancelAfter = 0;
    std::array<OcrHelperConnection *, kMaximumWorkers> m_connections{};
    QString m_launchFailure;

    QMutex m_percentLock;
    std::array<int, kMaximumWorkers> m_percent{};

    std::vector<std::thread> m_threads;
    int m_runningWorkers = 0;
    std::atomic<bool> m_cancelled = false;
    bool m_started = false;
    bool m_ended = false;
    int m_progress = 0;
};
