#pragma once

#include <QByteArray>
#include <QFont>
#include <QList>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <optional>

// The style of one character of a recognised line: its font's weight and slant and the kerning
// that stretches its stretch of the line to the recognised word edges (points).
struct OcrCharacterStyle
{
    bool bold = false;
    bool italic = false;
    std::optional<float> kerning;
    bool operator==(const OcrCharacterStyle &) const = default;
};

// One recognised text line, to be drawn invisibly (no stroke, clear fill, ligatures off) in
// Helvetica of `pointSize`, so that its text is found and selected where the scan shows it.
// `rect` is in page points with the origin at the bottom left; its origin sits at the line's
// baseline less the font's descent, so drawing the text there puts its baseline on the scan's.
struct OcrTextLine
{
    QString text;
    float pointSize = 0;
    QList<OcrCharacterStyle> styles; // one per character of text
    QRectF rect;

    QFont fontAt(qsizetype index) const;
};

// A place of a form the helper found: a line to type on or a check box.
struct OcrFormField
{
    enum class Type { checkBox, inputLine };
    Type type = Type::inputLine;
    QRectF rect;
    bool operator==(const OcrFormField &) const = default;
};

// Reads the helper's zone XML. Positions in it are twentieths of a point from the top-left
// corner of the page image of `bitmapSize` points; for rotation codes 2 and 4 (the image turned
// a quarter) that size is read with width and height swapped. Text is measured with
// QFontMetricsF at 72 dots per inch, so it needs a QGuiApplication. Any thread.
class OcrZoneReader
{
public:
    OcrZoneReader(QSizeF bitmapSize, qint64 rotationCode);

    // One entry per recognised line: the lines of each text zone in order, with every table's
    // cell lines once, after the first zone's. XML that does not parse gives none.
    QList<OcrTextLine> collectStringsAndRects(const QByteArray &xml) const;
    // The check boxes, then the input lines, each in the order found. XML that does not parse
    // gives none.
    QList<OcrFormField> collectFormFields(const QByteArray &xml) const;

    // Helvetica in the given style and size.
    static QFont helvetica(bool bold, bool italic, float pointSize);
    // The width a line's text takes, kerning included.
    static double measuredWidth(const OcrTextLine &line);

private:
    QSizeF m_bitmapSize;
};
