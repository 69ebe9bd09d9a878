#pragma once

#include <QBPDFKit/support/QBPDFKitExport.h>

#include <QBPDFKit/graphics/NodeRef.h>
#include <QBPDFKit/graphics/QBPDFStreamable.h>
#include <QBPDFKit/graphics/QBPDFTransformable.h>
#include <QBPDFKit/graphics/QBPDFGraphicsState.h>
#include <QBPDFKit/support/OpaqueMember.h>
#include <QBPDFKit/support/Range.h>

#include <QList>
#include <QMutex>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <optional>

class QBPDFObjectStream;

// One run of text shown by a single text-showing operator ("Tj", "TJ", "'" or the double
// quote): where it starts on its baseline in page space, its ascent and descent, its advances,
// the graphics state it was shown with, the operand bytes in the decoded content and its range
// in the page text. Written back as its own operand bytes.
//
// Made by the content parser under the page's lock; the page text builder then sets the page
// text range and the advances. nodeRef is atomic; the other properties are unsynchronised.
class QBPDFKIT_EXPORT QBPDFTextBlob : public QBPDFStreamable, public QBPDFTransformable
{
public:
    // The location of a range that was not found.
    static constexpr qsizetype notFound = std::numeric_limits<qsizetype>::max();

    // Keeps its own copy of `gstate`. `range` is the operands' byte range in the decoded content
    // of `object`, without the operator.
    static std::shared_ptr<QBPDFTextBlob> textBlobAt(QPointF location, double ascent, double descent,
                                                     const QBPDFGraphicsState &gstate,
                                                     std::shared_ptr<QBPDFObjectStream> object, qbpdf::Range range,
                                                     QString string, QByteArrayView content = {});
    // `content`, when given, is the decoded content of `object` (the parser has it at hand).
    QBPDFTextBlob(QPointF location, double ascent, double descent, const QBPDFGraphicsState &gstate,
                  std::shared_ptr<QBPDFObjectStream> object, qbpdf::Range range, QString string,
                  QByteArrayView content = {});
    // Out of line: only the library destroys the operand bytes, whose type it does not export.
    ~QBPDFTextBlob() override;

    const QBPDFGraphicsState &gstate() const { return m_gstate; }
    std::shared_ptr<QBPDFObjectStream> contentObject() const { return m_contentObject; }
    const QString &string() const { return m_string; }
    double ascent() const { return m_ascent; }
    double descent() const { return m_descent; }
    double height() const { return m_ascent - m_descent; }
    double width() const { return m_width; }
    // A leftward blob's text starts at its right end: a new width moves its left edge.
    void setWidth(double width);
    double maxX() const { return m_location.x() + m_width; }
    double widthForDisplay() const { return m_widthForDisplay; }
    void setWidthForDisplay(double width) { m_widthForDisplay = width; }
    // Packed native doubles, one advance along x per character position.
    QByteArray widthsData() const { return m_widthsData; }
    void setWidthsData(const QByteArray &widths) { m_widthsData = widths; }
    qsizetype nWidths() const { return m_widthsData.size() / qsizetype(sizeof(double)); }
    // The operand bytes of the text-showing operator.
    QByteArrayView blobStream() const;
    std::shared_ptr<qbpdf::NodeRef> nodeRef() const;
    void setNodeRef(const std::shared_ptr<qbpdf::NodeRef> &nodeRef);
    qbpdf::Range dataRange() const { return m_dataRange; }
    QPointF location() const { return m_location; }
    void setLocation(QPointF location) { m_location = location; }
    qbpdf::Range rangeInPageString() const { return m_rangeInPageString; }
    void setRangeInPageString(qbpdf::Range range) { m_rangeInPageString = range; }
    // Text drawn mirrored (a negative font size, a mirroring text matrix) runs from its origin to
    // the left: its first character is the rightmost, and the location is its left edge once
    // it has a width. Set by the content parser before any width.
    bool runsLeftward() const { return m_runsLeftward; }
    void setRunsLeftward(bool leftward) { m_runsLeftward = leftward; }
    // Glyphs turned upside down hang from the baseline: the content parser gives such a blob
    // the font's descent as its ascent and its ascent as its descent.
    bool hangsBelow() const { return m_hangsBelow; }
    void setHangsBelow(bool hangs) { m_hangsBelow = hangs; }
    // Vertical writing: upright glyphs that follow each other down the page from the location,
    // the advances and the width running down, the ascent and descent across the column.
    bool writesDown() const { return m_writesDown; }
    void setWritesDown(bool down) { m_writesDown = down; }
    // Where the text starts (the right end of a leftward blob) and where it ends.
    QPointF textOrigin() const;
    double textEndX() const;
    // Text shown right after `earlier` from the same origin (no move between them, or either
    // runs leftward): it starts where that text ends.
    void setContinues(const std::shared_ptr<QBPDFTextBlob> &earlier) { m_continues = earlier; }
    // Once the blobs have their widths: moves every continuing blob to where the text it
    // continues ends, earlier ones of a chain first; each link is used once.
    static void placeContinuations(const QList<std::shared_ptr<QBPDFTextBlob>> &blobs);
    // An x as the advances see it, which run from the location to the right: a leftward blob's
    // x mirrored within the blob's extent (so it is its own inverse), any other x as it is.
    double alongText(double x) const;

    // Reading order: a higher line first, then along the line the way its text reads (from
    // the right for text upside down), then by content offset. Not a strict weak order (the
    // same-line test is not transitive): sort with a stable sort.
    int compare(const QBPDFTextBlob &other) const;
    // The two vertical bands overlap by at least half the height of one of the blobs.
    bool onSameLineAs(const QBPDFTextBlob &other) const;
    // The rectangle of the part of a page-text range that lies in this blob; always the blob's
    // whole vertical band.
    QRectF rectForRangeInPageString(qbpdf::Range range) const;
    // The characters within the rectangles (2.75 units of tolerance), pieces joined in order.
    QString substringWithinRects(const QList<QRectF> &rects) const;
    // The bytes from the operands to the end of the text operator that follows them, or the
    // data range when no operator follows; (notFound, notFound) for an empty string range.
    static qbpdf::Range clearContentFrom(QByteArrayView content, qbpdf::Range dataRange, qbpdf::Range stringRange);
    struct ClearingContent
    {
        std::shared_ptr<QBPDFObjectStream> contentObject;
        qbpdf::Range range;
    };
    // The stream and byte range that remove this blob's text operation; none for no text.
    std::optional<ClearingContent> contentForClearing() const;
    // Content order: by offset within one stream, by stream identity across streams; never 0.
    int orderBlobs(const QBPDFTextBlob &other) const;

    QByteArray dataForStream() const override { return blobStream().toByteArray(); }
    bool drawsInStream() const override { return true; }
    std::shared_ptr<QBPDFDocument> streamDocument() const override { return nullptr; }
    // Moves the location; scales ascent and descent by the transformed unit square's height and
    // the widths by its width.
    void applyTransform(const QTransform &transform) override;

    QString description() const;

private:
    QBPDFGraphicsState m_gstate;
    std::shared_ptr<QBPDFObjectStream> m_contentObject;
    QString m_string;
    double m_ascent;
    double m_descent;
    double m_width = 0;
    double m_widthForDisplay = 0;
    QByteArray m_widthsData;
    // The operand bytes, kept in the parse's arena and held in place: the parser makes a blob per
    // text operation, and keeping them behind a private part would cost an allocation for each.
    qbpdf::OpaqueMember<48, 8> m_blobStream;
    mutable QMutex m_nodeRefMutex;
    std::shared_ptr<qbpdf::NodeRef> m_nodeRef;
    qbpdf::Range m_dataRange;
    QPointF m_location;
    qbpdf::Range m_rangeInPageString;
    bool m_runsLeftward = false;
    bool m_hangsBelow = false;
    bool m_writesDown = false;
    std::shared_ptr<QBPDFTextBlob> m_continues;
};
