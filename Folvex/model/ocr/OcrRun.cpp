/*
 * Runs recognition on worker threads and applies the results on the main thread. Each worker takes
 * a slot from the shared queue, draws the page, talks to a helper, builds the text layer and posts
 * a `Delivery`; `deliver` then changes the document. When its work is over a worker posts
 * `workerEnded`, and the last of these calls `end`, which joins the threads and emits `finished`.
 * One mutex guards the queue and the live connections, another the percentages.
 */
#include "model/ocr/OcrRun.h"

#include "model/commands/PageContentRun.h"
#include "model/document/RZPDFDocument.h"
#include "model/ocr/DetectedFormFields.h"
#include "model/ocr/OcrTextLayer.h"
#include "model/page/RZPDFPage.h"
#include "services/ocr/OcrHelperConnection.h"
#include "services/ocr/OcrHelperSlots.h"
#include "services/ocr/OcrPageBitmap.h"
#include "services/ocr/SkewDetection.h"

#include <QCoreApplication>
#include <QThread>
#include <algorithm>

// Indexes outside the document are dropped. A slot is a position in `m_pages` and `m_bounds`,
// which must therefore grow together; it is not a page index.
OcrRun::OcrRun(std::shared_ptr<RZPDFDocument> document, const QList<qsizetype> &pages, QObject *parent)
    : QObject(parent), m_document(std::move(document)), m_program(OcrHelperConnection::defaultHelperProgram())
{
    for (const qsizetype index : pages) {
        if (index < 0 || index >= m_document->pageCount())
            continue;
        Page page;
        page.index = index;
        m_pages.append(page);
        m_bounds.append(m_document->pageAtIndex(index)->bounds());
    }
}

// The threads use this object, so they are cancelled and joined before its members go. The
// autosave flag is cleared here only when `end` has not done so.
OcrRun::~OcrRun()
{
    cancel();
    for (std::thread &thread : m_threads)
        thread.join();
    if (m_started && !m_ended)
        m_document->autosaveActivity().performingOCR = false;
}

// With 20 pages, 8 processors give 6 workers, 16 give 8 (14 capped), and 2 give 2. No pages give
// 0.
int OcrRun::workerCount(int processors, qsizetype pages)
{
    const int usable = processors > 2 ? processors - 2 : std::max(processors, 1);
    return int(std::clamp<qsizetype>(std::min<qsizetype>(usable, pages), 0, kMaximumWorkers));
}

void OcrRun::start()
{
    if (std::exchange(m_started, true))
        return;
    m_document->autosaveActivity().performingOCR = true;
    OcrHelperConnection::beginOCRAction();
    for (qsizetype slot = 0; slot < m_pages.size(); ++slot)
        m_queue.append(slot);
    m_runs = QList<int>(m_pages.size(), 0);
    // A requested number is held to the page count and to `kMaximumWorkers`, since worker numbers
    // index the fixed arrays of connections and percentages.
    const int workers = m_requestedWorkers > 0
        ? int(std::clamp<qsizetype>(m_requestedWorkers, 0, std::min<qsizetype>(m_pages.size(), kMaximumWorkers)))
        : workerCount(QThread::idealThreadCount(), m_pages.size());
    m_runningWorkers = workers;
    for (int worker = 0; worker < workers; ++worker)
        m_threads.emplace_back([this, worker] { work(worker); });
    // Without workers nobody would post `workerEnded`, so the end is queued here and `finished`
    // still comes after `start` returns.
    if (workers == 0)
        QMetaObject::invokeMethod(this, &OcrRun::end, Qt::QueuedConnection);
}

void OcrRun::cancel()
{
    const QMutexLocker locker(&m_lock);
    cancelLocked();
}

// Separate from `cancel` because `work` calls it while holding `m_lock`, which is not recursive.
// The pointers it follows are valid under that lock: `recognize` takes its connection out before
// destroying it.
void OcrRun::cancelLocked()
{
    m_cancelled = true;
    m_queue.clear();
    for (OcrHelperConnection *connection : m_connections) {
        if (connection)
            connection->cancel();
    }
}

void OcrRun::work(int worker)
{
    for (;;) {
        QMutexLocker locker(&m_lock);
        if (m_cancelled || m_queue.isEmpty())
            break;
        const qsizetype slot = m_queue.takeFirst();
        const int runs = ++m_runs[slot];
        locker.unlock();

        Delivery delivery;
        delivery.slot = slot;
        delivery.runs = runs;
        // Runs without the lock, so other workers can take pages and `cancel` can reach the
        // connection.
        const int result = recognize(worker, slot, delivery);
        {
            // Cleared before the page is counted, or it would count twice: with four pages, one
            // finished at 100 percent would show 50 instead of 25, and progress never goes back.
            const QMutexLocker percent(&m_percentLock);
            m_percent[size_t(worker)] = 0;
        }
        locker.relock();
        // A page that comes back after a cancel is neither counted nor delivered.
        if (m_cancelled)
            break;
        // A helper that broke off or ended without a reply gets a fresh one for the page.
        const bool retry = result == OcrHelperConnection::kExchangeFailed || result == OcrHelperConnection::kNoReply;
        // The page goes to the back of the queue, and this worker loops on, so it is served even
        // if the others have ended. After the third run it falls through and is delivered as not
        // done.
        if (retry && runs < kMaximumRuns) {
            m_queue.append(slot);
            continue;
        }
        // The count is at least 1 here, so a limit of 0 never matches. The page that reaches the
        // limit is still delivered.
        if (++m_counted == m_cancelAfter)
            cancelLocked();
        // Must be released first, because `reportProgress` takes the same lock.
        locker.unlock();
        QMetaObject::invokeMethod(this, [this, delivery] { deliver(delivery); }, Qt::QueuedConnection);
        reportProgress();
    }
    // Posted after this worker's deliveries to the same object, so they have all been handled
    // before `end` can run.
    QMetaObject::invokeMethod(this, &OcrRun::workerEnded, Qt::QueuedConnection);
}

int OcrRun::recognize(int worker, qsizetype slot, Delivery &delivery)
{
    const qsizetype index = m_pages.at(slot).index;
    const QImage bitmap = OcrPageBitmap::ofPage(m_document->pdfDocument(), index);
    if (bitmap.isNull()) {
        delivery.unreadable = true;
        return kUnreadable;
    }
    OcrHelperConnection connection(m_program, OcrHelperSlots::shared());
    connection.setOCRPanelDoc(this);
    connection.setIDNumber(worker);
    connection.setBitmap(bitmap);
    connection.setFrame(m_bounds.at(slot));
    connection.setDetectFormFields(m_detectFormFields);
    connection.setPageNumberInDocument(quint32(index));
    connection.setLanguagePreferences(m_languages);
    {
        // Checking and registering under one lock leaves no gap: a cancel is either seen here or
        // finds the connection in the array.
        const QMutexLocker locker(&m_lock);
        if (m_cancelled)
            return OcrHelperConnection::kNoReply;
        m_connections[size_t(worker)] = &connection;
    }
    const int result = connection.recognize();
    {
        const QMutexLocker locker(&m_lock);
        m_connections[size_t(worker)] = nullptr;
    }
    connection.stop();
    if (result == OcrHelperConnection::kReplied) {
        delivery.result = connection.ocrResult();
        delivery.lines = connection.collectStringsAndRects();
        delivery.fields = connection.collectFormFields();
        delivery.rotation = connection.autoRotation();
        delivery.skew = connection.autoDeskewRotation();
        buildLayer(slot, delivery);
    }
    return result;
}

qint64 OcrRun::turnOf(const Delivery &delivery)
{
    return SkewDetection::rotationAngleFromRotation(quint32(delivery.rotation));
}

// Works from the bounds saved at construction, not from the live page. For a page of 612 by 792
// read at a quarter turn, the frame is 792 by 612.
void OcrRun::buildLayer(qsizetype slot, Delivery &delivery) const
{
    if (delivery.result != 0 || m_detectFormFields)
        return;
    // The lines were read from the page turned upright by the helper; straightened, the page is
    // shown as they were read.
    const QSizeF frame = OcrTextLayer::readFrameSize(m_bounds.at(slot).size(), turnOf(delivery));
    delivery.layer = OcrTextLayer::layer(
        frame, m_straighten ? OcrTextLayer::levelled(frame, delivery.lines, SkewDetection::levellingSkew(delivery.skew))
                            : delivery.lines);
}

void OcrRun::deliver(const Delivery &delivery)
{
    Page &page = m_pages[delivery.slot];
    page.runs = delivery.runs;
    page.result = delivery.result;
    page.fields = delivery.fields;
    // The document may have lost pages during the run; the result is kept, but no page is touched.
    if (page.index >= m_document->pageCount())
        return;
    const auto target = m_document->pageAtIndex(page.index);
    // A page the helper could not read, or that could not be drawn for it, is not offered again;
    // one whose helpers all failed may be tried again.
    if (delivery.result == kNotDone) {
        if (delivery.unreadable)
            target->setOcrCandidateStatus(-1);
    } else if (delivery.result != 0) {
        target->setOcrCandidateStatus(-1);
    } else if (!m_detectFormFields) {
        // The callback borrows `delivery` by reference, so it must not outlive this call.
        PageContentRun run(m_document, {page.index}, QCoreApplication::translate("OcrRun", "Recognize Text"),
                           [this, &delivery](RZPDFPage &changed, qsizetype index) -> std::optional<bool> {
                               return straightenAndApply(changed, index, delivery);
                           });
        run.runToEnd();
        // A page whose change failed no longer counts as recognised in `succeeded`.
        if (run.error())
            page.result = kNotDone;
        target->setOcrCandidateStatus(-1);
    } else {
        // Fields are found on the page as the helper turned it upright; the page itself stays.
        page.createdFields = DetectedFormFields::add(*m_document, page.index, delivery.fields, turnOf(delivery));
    }
}

// Answers true or nothing. Without straightening, the layer is turned back onto the page; after
// it, the page already stands as it was read, so no turn is passed.
std::optional<bool> OcrRun::straightenAndApply(RZPDFPage &page, qsizetype index, const Delivery &delivery) const
{
    const qint64 turn = turnOf(delivery);
    if (!m_straighten)
        return OcrTextLayer::apply(page, delivery.layer, turn) ? std::optional(true) : std::nullopt;
    if (!SkewDetection::straighten(*m_document, index, turn, SkewDetection::levellingSkew(delivery.skew)))
        return std::nullopt;
    const auto turned = m_document->pageAtIndex(index);
    if (!turned || !OcrTextLayer::apply(*turned, delivery.layer))
        return std::nullopt;
    return true;
}

void OcrRun::workerEnded()
{
    if (--m_runningWorkers == 0)
        end();
}

void OcrRun::end()
{
    if (std::exchange(m_ended, true))
        return;
    // Joined threads are removed from the list, so the destructor does not join them again.
    for (std::thread &thread : m_threads)
        thread.join();
    m_threads.clear();
    m_document->autosaveActivity().performingOCR = false;
    if (!m_cancelled && succeeded())
        m_progress = 100;
    Q_EMIT progressChanged(m_progress);
    Q_EMIT finished();
}

bool OcrRun::succeeded() const
{
    // A cancelled run needs one recognised page; otherwise all are needed, and an empty run fails.
    const auto recognised = std::count_if(m_pages.begin(), m_pages.end(), [](const Page &page) { return page.result == 0; });
    if (m_cancelled)
        return recognised > 0;
    return !m_pages.isEmpty() && recognised == m_pages.size();
}

qint64 OcrRun::messageType() const
{
    if (succeeded())
        return m_detectFormFields ? fieldsDone : ocrDone;
    if (m_detectFormFields)
        return fieldsFailed;
    const bool anyRecognised = std::any_of(m_pages.begin(), m_pages.end(), [](const Page &page) { return page.result == 0; });
    return anyRecognised ? somePagesFailed : allPagesFailed;
}

QString OcrRun::launchFailure() const
{
    const QMutexLocker locker(&m_lock);
    return m_launchFailure;
}

void OcrRun::setProgress(float percent, int idNumber)
{
    // The number indexes `m_percent`, so one out of range is ignored.
    if (idNumber < 0 || idNumber >= kMaximumWorkers)
        return;
    {
        const QMutexLocker locker(&m_percentLock);
        m_percent[size_t(idNumber)] = int(percent);
    }
    reportProgress();
}

// Takes the two locks one after the other, never nested. With four pages, one counted and two
// workers at 50 and 25 percent, the value is 1.75 / 4, shown as 43.
void OcrRun::reportProgress()
{
    int sum = 0;
    {
        const QMutexLocker locker(&m_percentLock);
        for (const int percent : m_percent)
            sum += percent;
    }
    qsizetype counted = 0;
    {
        const QMutexLocker locker(&m_lock);
        counted = m_counted;
    }
    const qsizetype total = std::max<qsizetype>(m_pages.size(), 1);
    const int value = std::clamp(int((float(counted) + float(sum) / 100.f) / float(total) * 100.f), 0, 100);
    QMetaObject::invokeMethod(
        this,
        [this, value] {
            // Values posted by different workers can arrive out of order; lower ones, and those
            // after the end, are dropped.
            if (value > m_progress && !m_ended) {
                m_progress = value;
                Q_EMIT progressChanged(value);
            }
        },
        Qt::QueuedConnection);
}

void OcrRun::ocrLaunchFailed(int, const QString &description, const QString &suggestion)
{
    const QMutexLocker locker(&m_lock);
    // Several workers may report a failure; the first is kept.
    if (m_launchFailure.isEmpty())
        m_launchFailure = suggestion.isEmpty() ? description : description + u'\n' + suggestion;
}

#include "moc_OcrRun.cpp"
