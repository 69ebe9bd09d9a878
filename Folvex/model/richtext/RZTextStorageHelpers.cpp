/*
 * Reads and changes the formatting of a whole QTextDocument, leaving its characters alone. For
 * transparency, colourRuns joins fragments of equal colour and alphaString writes the translucent
 * runs; applyAlphaString parses such a string and has setAlpha put each value back. The two
 * directions agree only while the text is the same, since runs are given by position. The other
 * functions measure the text, or read and set alignment and font size through a cursor over the
 * document.
 */
#include "model/richtext/RZTextStorageHelpers.h"

#include <QImage>
#include <QList>
#include <QStringList>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

namespace RZTextStorageHelpers {

namespace {

// Positions from start up to, but not including, end.
struct ColourRun
{
    int start;
    int end;
    QBrush brush;
};

// Runs of one text colour; the paragraph break between two pieces of the same colour joins them.
QList<ColourRun> colourRuns(const QTextDocument &document)
{
    QList<ColourRun> runs;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment piece = it.fragment();
            const QBrush brush = piece.charFormat().foreground();
            const int start = piece.position();
            const int end = start + piece.length();
            // With "ab" and "cd" as paragraphs the pieces are 0-2 and 3-5, and 2 + 1 >= 3 joins
            // them into 0-5. An empty paragraph between them moves the second to 4 and keeps the
            // runs apart.
            if (!runs.isEmpty() && runs.last().brush == brush && runs.last().end + 1 >= start)
                runs.last().end = end;
            else
                runs.append({start, end, brush});
        }
    }
    return runs;
}

void setAlpha(QTextDocument &document, int from, int to, double alpha)
{
    // Each piece keeps its own hue: walk the pieces the range covers.
    QList<std::pair<int, int>> pieces;
    // Ranges are collected before anything is changed, because merging formats can split or join
    // the fragments being walked.
    for (QTextBlock block = document.findBlock(from); block.isValid() && block.position() < to;
         block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment piece = it.fragment();
            const int start = std::max(from, piece.position());
            const int end = std::min(to, piece.position() + piece.length());
            if (start < end)
                pieces.append({start, end});
        }
    }
    QTextCursor cursor(&document);
    for (const auto &[start, end] : pieces) {
        // charFormat() describes the character before the cursor, so start + 1 reads the piece's
        // first one.
        cursor.setPosition(start + 1);
        const QTextCharFormat current = cursor.charFormat();
        QColor colour = current.foreground().style() == Qt::NoBrush ? QColor(Qt::black) : current.foreground().color();
        colour.setAlphaF(float(alpha));
        // Holds the foreground alone, so the merge leaves font and style as they are.
        QTextCharFormat change;
        change.setForeground(colour);
        cursor.setPosition(start);
        cursor.setPosition(end, QTextCursor::KeepAnchor);
        cursor.mergeCharFormat(change);
    }
}

} // namespace

int length(const QTextDocument &document)
{
    // characterCount() includes the final paragraph separator: an empty document has 1 and gives
    // 0.
    return std::max(0, document.characterCount() - 1);
}

QString alphaString(const QTextDocument &document)
{
    QStringList triples;
    for (const ColourRun &run : colourRuns(document)) {
        // Text without a colour of its own counts as opaque. Five characters at half alpha from
        // the start give "0,5,0.50".
        const double alpha = run.brush.style() == Qt::NoBrush ? 1.0 : run.brush.color().alphaF();
        if (run.end > run.start && alpha < 1)
            triples.append(QString::asprintf("%d,%d,%.2f", run.start, run.end - run.start, alpha));
    }
    return triples.join(u',');
}

void applyAlphaString(QTextDocument &document, const QString &alphaString)
{
    const QStringList parts = alphaString.split(u',');
    const int textLength = length(document);
    // An empty string splits into one part, so nothing is applied, and an incomplete triple at the
    // end is ignored.
    for (qsizetype i = 0; i + 2 < parts.size(); i += 3) {
        bool okLocation = false;
        bool okLength = false;
        bool okAlpha = false;
        const qlonglong location = parts.at(i).toLongLong(&okLocation);
        const qlonglong count = parts.at(i + 1).toLongLong(&okLength);
        const double alpha = parts.at(i + 2).toDouble(&okAlpha);
        // Written as a negated range so that NaN fails too. Triples before a bad one stay applied:
        // on five characters, "0,2,0.5,3,9,0.5" changes the first two and stops, as 3 + 9 > 5.
        if (!okLocation || !okLength || !okAlpha || location < 0 || count < 0 || !(alpha >= 0 && alpha <= 1)
            || location + count > textLength)
            return;
        if (count > 0)
            setAlpha(document, int(location), int(location + count), alpha);
    }
}

bool containsWrapNeedingAlignment(const QTextDocument &document)
{
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        // The mask drops vertical flags.
        const Qt::Alignment a = block.blockFormat().alignment() & Qt::AlignHorizontal_Mask;
        if (a & (Qt::AlignHCenter | Qt::AlignRight | Qt::AlignJustify))
            return true;
    }
    return false;
}

Qt::Alignment alignment(const QTextDocument &document)
{
    return document.begin().blockFormat().alignment() & Qt::AlignHorizontal_Mask;
}

void applyAlignment(QTextDocument &document, Qt::Alignment alignment)
{
    QTextCursor cursor(&document);
    cursor.select(QTextCursor::Document);
    QTextBlockFormat format;
    format.setAlignment(alignment);
    // Both indents are cleared along with the alignment; merging keeps other block properties,
    // such as margins.
    format.setIndent(0);
    format.setTextIndent(0);
    cursor.mergeBlockFormat(format);
}

void setSizeOfTextTo(QTextDocument &document, double size)
{
    QTextCursor cursor(&document);
    cursor.select(QTextCursor::Document);
    QTextCharFormat format;
    format.setFontPointSize(size);
    cursor.mergeCharFormat(format);
}

} // namespace RZTextStorageHelpers

QPaintDevice *RZTextStorageHelpers::pointDevice()
{
    // Created on the first call and shared by later ones; callers must not delete it. 72 dots per
    // inch are 72 / 0.0254 = 2834.6 per metre, rounded to 2835.
    static QImage device = [] {
        QImage image(1, 1, QImage::Format_ARGB32);
        image.setDotsPerMeterX(2835);
        image.setDotsPerMeterY(2835);
        return image;
    }();
    return &device;
}
