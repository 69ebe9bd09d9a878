/*
 * Asks the OCR service for the rotation and skew of a list of pages, one page at a time, and
 * builds the run that straightens them. request() sends the question for the page at m_next to a
 * pool thread; the answer or the timeout reaches answered(), which stores it and asks for the next
 * page until end() emits finished. m_request numbers the open question, so late answers can be
 * told apart. correctionRun uses the answers stored so far.
 */
#include "services/ocr/SkewDetection.h"

#include "model/commands/PageCommands.h"
#include "model/commands/PageContentRun.h"
#include "model/document/RZPDFDocument.h"
#include "model/page/RZPDFPage.h"
#include "services/ocr/OcrPageBitmap.h"

#include <QBPDFKit/document/QBPDFDocument.h>
#include <QBPDFKit/page/QBPDFPage.h>

#include <QCoreApplication>
#include <QMetaObject>
#include <QPointer>
#include <QHash>
#include <QThreadPool>
#include <cmath>

SkewDetection::SkewDetection(std::shared_ptr<RZPDFDocument> document, const QList<qsizetype> &pages,
                             RZPDFTavrelWrapper service, std::chrono::milliseconds timeout, QObject *parent)
    : QObject(parent), m_document(std::move(document)), m_service(std::move(service))
{
    for (const qsizetype index : pages)
        m_pages.append(Page{index, {}, State::pending});
    m_bitmap = [engine = m_document->pdfDocument()](qsizetype index) { return OcrPageBitmap::ofPage(engine, index); };
    m_timeout.setSingleShot(true);
    m_timeout.setInterval(timeout);
    connect(&m_timeout, &QTimer::timeout, this, [this] { answered(m_request, {}, State::timedOut); });
}

// Codes 2 and 4 give quarter turns in opposite directions and 3 a half turn; other codes leave the
// page unturned.
qint64 SkewDetection::rotationAngleFromRotation(quint32 code)
{
    switch (code) {
    case 2:
        return -90;
    case 3:
        return 180;
    case 4:
        return 90;
    default:
        return 0;
    }
}

void SkewDetection::start()
{
    request();
}

// The pool task is not interrupted; its answer is ignored once m_ended is set. A second cancel
// does not emit finished again.
void SkewDetection::cancel()
{
    if (m_ended)
        return;
    m_cancelled = true;
    end();
}

void SkewDetection::end()
{
    m_timeout.stop();
    m_ended = true;
    Q_EMIT finished();
}

void SkewDetection::request()
{
    if (m_next == m_pages.size())
        return end();
    const quint64 number = ++m_request;
    // The service does not call back when it fails, so this timer is what moves the walk on to the
    // next page.
    m_timeout.start();
    const QPointer<SkewDetection> self(this);
    // Carries an answer from a worker thread to this object's thread, tagged with the number of
    // its question.
    const auto post = [self, number](const OCRRotationAndSkew &answer, State state) {
        QMetaObject::invokeMethod(self.get(), [self, number, answer, state] {
            if (self)
                self->answered(number, answer, state);
        }, Qt::QueuedConnection);
    };
    QThreadPool::globalInstance()->start(
        [bitmap = m_bitmap, service = m_service, index = m_pages.at(m_next).index, post] {
            const QImage image = bitmap(index);
            // A page without an image is reported at once, so the walk need not wait for the
            // timeout.
            if (image.isNull())
                return post({}, State::skipped);
            service.detectRotationAndSkewForImage(image, [post](const QVariantMap &reply) {
                post(OCRRotationAndSkew::fromReply(reply), State::done);
            });
        });
}

void SkewDetection::answered(quint64 request, const OCRRotationAndSkew &answer, State state)
{
    // If question 5 times out, the number becomes 6 below and 7 in the next request, so a late
    // answer to 5 no longer matches and is dropped.
    if (request != m_request || m_ended || m_next == m_pages.size())
        return;
    m_timeout.stop();
    m_pages[m_next].answer = answer;
    m_pages[m_next].state = state;
    ++m_next;
    ++m_request;
    Q_EMIT pageCounted(m_next);
    // A slot connected to pageCounted may have cancelled the detection, hence the second test.
    // `this->` is needed because the parameter hides the method's name.
    if (!m_ended)
        this->request();
}

std::unique_ptr<PageContentRun> SkewDetection::correctionRun() const
{
    QList<qsizetype> indexes;
    QHash<qsizetype, OCRRotationAndSkew> answers;
    // Pages that were skipped, timed out or are still pending have no answer and stay out of the
    // run.
    for (const Page &page : m_pages) {
        if (page.state == State::done) {
            indexes.append(page.index);
            answers.insert(page.index, page.answer);
        }
    }
    const auto document = m_document;
    return std::make_unique<PageContentRun>(
        document, indexes, QCoreApplication::translate("SkewDetection", "Deskew"),
        [document, answers](RZPDFPage &, qsizetype index) -> std::optional<bool> {
            // The answers were copied into the run, so it does not depend on this object. A
            // missing rotation or skew counts as 0.
            const OCRRotationAndSkew answer = answers.value(index);
            return straighten(*document, index, answer.rotation ? rotationAngleFromRotation(*answer.rotation) : 0,
                              levellingSkew(answer.skew.value_or(0)));
        });
}

double SkewDetection::levellingSkew(double skew)
{
    // A skew below the measure's precision is noise: the page is left as it is.
    return std::abs(skew) < kLeastSkew ? 0 : skew;
}

// Gives none when the turn was refused, false when there was nothing to do, and true when a turn
// or a skew was asked for.
std::optional<bool> SkewDetection::straighten(RZPDFDocument &document, qsizetype index, qint64 turn, double levelledSkew)
{
    // A turn on its own rebuilds the document's bytes, which costs as much as the file is large:
    // the run rebuilds them once at its end.
    const auto engine = document.pdfDocument();
    // The earlier setting is kept and put back before the refusal is looked at, so a caller that
    // had already turned refreshing off finds it still off on either path.
    const bool skipping = engine && engine->skipRefreshingDocData();
    if (engine)
        engine->setSkipRefreshingDocData(true);
    const bool refused = turn != 0 && PageCommands::rotatePages(document, {index}, turn);
    if (engine)
        engine->setSkipRefreshingDocData(skipping);
    if (refused)
        return std::nullopt;
    // The engine page of a turned page is the same object; its content is turned now.
    const auto page = document.pageAtIndex(index);
    // Deskewing comes after the turn and is not reached when the turn was refused, so a refused
    // page keeps its content as it was.
    if (levelledSkew != 0 && page && page->pdfPage())
        page->pdfPage()->deskew(levelledSkew);
    return turn != 0 || levelledSkew != 0;
}
