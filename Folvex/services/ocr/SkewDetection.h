#pragma once

#include "services/ocr/OCRZone.h"
#include "services/ocr/RZPDFTavrelWrapper.h"

#include <QList>
#include <QObject>
#include <QTimer>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class PageContentRun;
class RZPDFDocument;

// Asks the OCR service for the quarter turn and skew of chosen pages, one page at a time: the
// page is drawn off the main thread, the service answers on its own thread, and the answer is
// counted here on the main thread. Every page ends: answered, without a bitmap (skipped), or
// unanswered within the time-out; Cancel ends the batch at once, its answer ignored. Changes
// nothing: the caller applies the answers. Main thread.
class SkewDetection : public QObject
{
    Q_OBJECT
public:
    enum class State { pending, done, skipped, timedOut };
    struct Page
    {
        qsizetype index = 0;
        OCRRotationAndSkew answer;
        State state = State::pending;
    };
    // Draws a page for the service (null when it cannot be drawn); called off the main thread.
    using Bitmap = std::function<QImage(qsizetype index)>;

    SkewDetection(std::shared_ptr<RZPDFDocument> document, const QList<qsizetype> &pages, RZPDFTavrelWrapper service,
                  std::chrono::milliseconds timeout, QObject *parent = nullptr);
    // The page images the helper reads, by default.
    void setBitmap(Bitmap bitmap) { m_bitmap = std::move(bitmap); }

    void start();
    void cancel();
    bool isCancelled() const { return m_cancelled; }
    bool hasEnded() const { return m_ended; }
    // Pages not yet counted.
    qsizetype pendingCount() const { return m_pages.size() - m_next; }
    const QList<Page> &pages() const { return m_pages; }

    // The run that turns each answered page by its quarter turn and straightens its content by
    // its skew, as one undo step named "Deskew".
    std::unique_ptr<PageContentRun> correctionRun() const;

    // The quarter turn, in degrees counter-clockwise, of the service's rotation code.
    static qint64 rotationAngleFromRotation(quint32 code);
    // Turns the page at `index` by `turn` degrees (quarter turns, counter-clockwise) and levels
    // its content by `levelledSkew` degrees (a levellingSkew answer), as edits the caller's undo
    // step takes in: whether anything changed; none when the turn is refused. The document's
    // bytes are left for the caller's run (PageContentRun) to rebuild once at its end. Main thread.
    static std::optional<bool> straighten(RZPDFDocument &document, qsizetype index, qint64 turn, double levelledSkew);
    // Skews smaller than this (degrees) are within the helper's precision and left alone.
    static constexpr double kLeastSkew = 0.1;
    // The skew to level a page by: none for one below kLeastSkew.
    static double levellingSkew(double skew);

Q_SIGNALS:
    void pageCounted(qsizetype completed);
    void finished();

private:
    void request();
    void end();
    void answered(quint64 request, const OCRRotationAndSkew &answer, State state);

    std::shared_ptr<RZPDFDocument> m_document;
    RZPDFTavrelWrapper m_service;
    Bitmap m_bitmap;
    QList<Page> m_pages;
    qsizetype m_next = 0;
    // Numbers each request, so that a late answer to a page already timed out is ignored.
    quint64 m_request = 0;
    QTimer m_timeout;
    bool m_cancelled = false;
    bool m_ended = false;
};
