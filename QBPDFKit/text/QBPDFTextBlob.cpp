#include <QBPDFKit/text/QBPDFTextBlob.h>

#include <QBPDFKit/geometry/QBPDFGeometry.h>
#include <QBPDFKit/objects/QBPDFObjectStream.h>
#include "support/ArenaBytes.h"
#include "support/ParseArena.h"
#include "text/TextTurn.h"
#include <QBPDFKit/codecs/QBPDFLazyData.h>

#include <cmath>
#include <mutex>

namespace {

constexpr double rectTolerance = 2.75;

QByteArray decodedContentOf(const std::shared_ptr<QBPDFObjectStream> &stream)
{
    const auto decoded = stream ? stream->decodedData() : nullptr;
    return decoded ? decoded->data() : QByteArray();
}

// A leading byte-order mark is dropped; a swapped one (0xFFFE) also swaps every unit after it.
QString withoutByteOrderMark(QString text)
{
    if (!text.isEmpty() && text.front().unicode() == 0xFFFE) {
        text.remove(0, 1);
        for (QChar &unit : text)
            unit = QChar(char16_t((unit.unicode() >> 8) | (unit.unicode() << 8)));
    }
    if (!text.isEmpty() && text.front().unicode() == 0xFEFF)
        text.remove(0, 1);
    return text;
}

// The range's bytes, cut at the end of the content; none for a range that starts beyond it.
QByteArrayView operandBytes(QByteArrayView content, qbpdf::Range range)
{
    if (range.location < 0 || range.length < 0 || range.location > content.size())
        return {};
    return content.sliced(range.location, std::min(range.length, content.size() - range.location));
}

QString rangeText(qbpdf::Range range)
{
    return QStringLiteral("{%1, %2}").arg(range.location).arg(range.length);
}

}

std::shared_ptr<QBPDFTextBlob> QBPDFTextBlob::textBlobAt(QPointF location, double ascent, double descent,
                                                         const QBPDFGraphicsState &gstate,
                                                         std::shared_ptr<QBPDFObjectStream> object, qbpdf::Range range,
                                                         QString string, QByteArrayView content)
{
    return qbpdf::makeShared<QBPDFTextBlob>(location, ascent, descent, gstate, std::move(object), range, std::move(string),
                                          content);
}

QBPDFTextBlob::QBPDFTextBlob(QPointF location, double ascent, double descent,
                             const QBPDFGraphicsState &gstate, std::shared_ptr<QBPDFObjectStream> object,
                             qbpdf::Range range, QString string, QByteArrayView content)
    : m_gstate(gstate),
      m_contentObject(std::move(object)),
      m_string(withoutByteOrderMark(std::move(string))),
      m_ascent(ascent),
      m_descent(descent),
      m_dataRange(range),
      m_location(location)
{
    m_blobStream.make<qbpdf::ArenaBytes>(
        operandBytes(content.isNull() ? QByteArrayView(decodedContentOf(m_contentObject)) : content, range));
}

QBPDFTextBlob::~QBPDFTextBlob()
{
    m_blobStream.end<qbpdf::ArenaBytes>();
}

QByteArrayView QBPDFTextBlob::blobStream() const
{
    return m_blobStream.as<qbpdf::ArenaBytes>().view();
}

void QBPDFTextBlob::setWidth(double width)
{
    if (m_runsLeftward)
        m_location.rx() += m_width - width;
    m_width = width;
}

QPointF QBPDFTextBlob::textOrigin() const
{
    return m_runsLeftward ? QPointF(maxX(), m_location.y()) : m_location;
}

double QBPDFTextBlob::textEndX() const
{
    return m_runsLeftward ? m_location.x() : maxX();
}

void QBPDFTextBlob::placeContinuations(const QList<std::shared_ptr<QBPDFTextBlob>> &blobs)
{
    // Walked without recursion: a chain may be as long as the page's text. Each blob is kept
    // alive by the link of the one after it until that link is dropped.
    std::vector<QBPDFTextBlob *> chain;
    for (const auto &blob : blobs) {
        for (QBPDFTextBlob *link = blob.get(); link->m_continues; link = link->m_continues.get())
            chain.push_back(link);
        for (auto later = chain.rbegin(); later != chain.rend(); ++later) {
            QBPDFTextBlob &continuing = **later;
            const QBPDFTextBlob &earlier = *continuing.m_continues;
            // The text goes on where the earlier text ends along its line: down the column of
            // vertical writing, up or down the page for turned text. A change of rise between
            // the two lifts or lowers the later text from there.
            const qbpdf::TextTurn::Turn turn = qbpdf::TextTurn::turnOf(earlier);
            QPointF end = qbpdf::TextTurn::lineEnd(earlier, turn);
            if (turn == qbpdf::TextTurn::Turn::Upright && continuing.m_runsLeftward)
                end.rx() -= continuing.m_width;
            continuing.m_location = end + qbpdf::TextTurn::riseOffset(continuing) - qbpdf::TextTurn::riseOffset(earlier);
            continuing.m_continues.reset();
        }
        chain.clear();
    }
}

double QBPDFTextBlob::alongText(double x) const
{
    return m_runsLeftward ? 2 * m_location.x() + m_width - x : x;
}

std::shared_ptr<qbpdf::NodeRef> QBPDFTextBlob::nodeRef() const
{
    std::lock_guard guard(m_nodeRefMutex);
    return m_nodeRef;
}

void QBPDFTextBlob::setNodeRef(const std::shared_ptr<qbpdf::NodeRef> &nodeRef)
{
    std::lock_guard guard(m_nodeRefMutex);
    m_nodeRef = nodeRef;
}

int QBPDFTextBlob::compare(const QBPDFTextBlob &other) const
{
    using namespace qbpdf::TextTurn;
    return readingOrder(*this, readsUpsideDown(*this), other, readsUpsideDown(other), false);
}

bool QBPDFTextBlob::onSameLineAs(const QBPDFTextBlob &other) const
{
    // Text the right way up and text upside down share no line; text without height has no
    // way up.
    using namespace qbpdf::TextTurn;
    return level(*this, other)
        && (height() == 0 || other.height() == 0 || readsUpsideDown(*this) == readsUpsideDown(other));
}

QRectF QBPDFTextBlob::rectForRangeInPageString(qbpdf::Range range) const
{
    const double bottom = m_location.y() + m_descent;
    if (m_widthsData.isNull())
        return {m_location.x(), bottom, 0, height()};
    const auto *widths = reinterpret_cast<const double *>(m_widthsData.constData());
    const qint64 count = nWidths();
    const qint64 start = m_rangeInPageString.location;
    const qint64 first = std::max<qint64>(range.location, start);
    const qint64 last = std::min<qint64>(range.location + range.length - 1, start + m_string.size() - 1);
    double x = m_location.x();
    for (qint64 k = 0; k < std::min(first - start, count); ++k)
        x += widths[k];
    double width = 0;
    if (range.length > 0) {
        for (qint64 k = std::max<qint64>(first - start, 0); k <= last - start && k < count; ++k)
            width += widths[k];
    }
    // Leftward, the glyphs before the range lie to its right.
    if (m_runsLeftward)
        x = alongText(x + width);
    return {x, bottom, width, height()};
}

QString QBPDFTextBlob::substringWithinRects(const QList<QRectF> &rects) const
{
    if (m_widthsData.isNull())
        return {};
    const auto *widths = reinterpret_cast<const double *>(m_widthsData.constData());
    const qsizetype count = nWidths();
    // Text turned a quarter (and vertical writing) is read in its line's own frame: along the
    // line as x, across it as y.
    const qbpdf::TextTurn::Turn turn = qbpdf::TextTurn::turnOf(*this);
    const QPointF origin = qbpdf::TextTurn::inLineFrame(m_location, turn);
    const double bottom = origin.y() + m_descent;
    const double top = bottom + height();
    const double x0 = origin.x();
    // Mirrored turned text runs back along its line's frame from its origin.
    const bool against = qbpdf::TextTurn::runsAgainstTurn(*this, turn);
    const auto along = [&](double x) { return against ? 2 * x0 - x : alongText(x); };
    qsizetype start = 0;
    qsizetype taken = 0;
    double offset = 0;
    QStringList pieces;
    for (const QRectF &pageRect : rects) {
        const QRectF rect = qbpdf::TextTurn::inLineFrame(pageRect, turn);
        if (!(bottom <= qbpdf::minY(rect) + rectTolerance && qbpdf::maxY(rect) - rectTolerance <= top))
            continue;
        // Leftward text is read from its right end: the rectangle's right edge comes first.
        const double minX = std::min(along(qbpdf::minX(rect)), along(qbpdf::maxX(rect)));
        const double maxX = std::max(along(qbpdf::minX(rect)), along(qbpdf::maxX(rect)));
        if (minX > x0) {
            while (start < count && x0 + offset + widths[start] <= minX)
                offset += widths[start++];
        }
        // As on the left, a character the rectangle reaches into counts, as other readers take it.
        while (start + taken < count
               && (x0 + offset < maxX || x0 + offset + widths[start + taken] <= maxX + rectTolerance))
            offset += widths[start + taken++];
        QString piece;
        for (qsizetype k = start; k < start + taken; ++k)
            piece += k < m_string.size() ? m_string.at(k) : QLatin1Char(' ');
        if (!piece.isEmpty() && !pieces.contains(piece))
            pieces.append(piece);
    }
    return pieces.join(QString());
}

qbpdf::Range QBPDFTextBlob::clearContentFrom(QByteArrayView content, qbpdf::Range dataRange, qbpdf::Range stringRange)
{
    if (stringRange.length == 0)
        return {notFound, notFound};
    // A quote operator is found even as the very last byte; "Tj" and "TJ" need their second byte.
    for (qsizetype j = std::max<qsizetype>(dataRange.end(), 0); j < content.size(); ++j) {
        const char byte = content[j];
        if (byte == '"' || byte == '\'')
            return {dataRange.location, j - dataRange.location + 1};
        if (byte == 'T' && j + 1 < content.size() && (content[j + 1] == 'j' || content[j + 1] == 'J'))
            return {dataRange.location, j - dataRange.location + 2};
    }
    return dataRange;
}

std::optional<QBPDFTextBlob::ClearingContent> QBPDFTextBlob::contentForClearing() const
{
    const QByteArray content = decodedContentOf(m_contentObject);
    qsizetype length = m_string.size();
    if (length > 0 && m_string.back() == QLatin1Char('\n'))
        --length;
    const qbpdf::Range range = clearContentFrom(content, m_dataRange, {0, length});
    if (range.location == notFound)
        return std::nullopt;
    return ClearingContent{m_contentObject, range};
}

int QBPDFTextBlob::orderBlobs(const QBPDFTextBlob &other) const
{
    if (m_contentObject == other.m_contentObject)
        return m_dataRange.location < other.m_dataRange.location ? -1 : 1;
    return std::less<const QBPDFObjectStream *>()(m_contentObject.get(), other.m_contentObject.get()) ? -1 : 1;
}

void QBPDFTextBlob::applyTransform(const QTransform &transform)
{
    m_location = transform.map(m_location);
    const double scaleX = std::abs(transform.m11()) + std::abs(transform.m21());
    const double scaleY = std::abs(transform.m12()) + std::abs(transform.m22());
    m_ascent *= scaleY;
    m_descent *= scaleY;
    m_width *= scaleX;
    m_widthForDisplay *= scaleX;
}

QString QBPDFTextBlob::description() const
{
    // One-pass substitution, so that a '%' in the text or the stream description stays as it is.
    return QStringLiteral("QBPDFTextBlob <0x%1>{%2, %3}: '%4' (%5, %6) %7 %8")
        .arg(QString::number(quintptr(this), 16),
             m_contentObject ? m_contentObject->description() : QStringLiteral("(null)"), rangeText(m_dataRange),
             m_string, QString::number(m_location.x(), 'f', 1), QString::number(m_location.y(), 'f', 1),
             QString::number(m_width, 'f', 1), rangeText(m_rangeInPageString));
}
