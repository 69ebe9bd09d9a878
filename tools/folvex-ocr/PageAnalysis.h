#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QRect>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

struct Pix;

// What the helper finds on one page image, over Tesseract and Leptonica. Positions in the zone
// XML are twentieths of a point from the top-left corner of the upright image.
class PageAnalysis
{
public:
    struct PixDeleter
    {
        void operator()(Pix *pix) const;
    };
    using PixPointer = std::unique_ptr<Pix, PixDeleter>;
    // Called with the percentage done; answers whether the user cancelled.
    using Progress = std::function<bool(int)>;

    // A layout block: its Tesseract block type, rectangle, for a table its cells (pixels), and
    // for text of several lines the edge its lines share.
    struct Block
    {
        enum class Alignment { none, left, right };
        int type = 0;
        QRect rect;
        QList<QRect> cells;
        Alignment alignment = Alignment::none;
    };

    // `image` is any format; `pointsPerPixel` maps its pixels to page points.
    PageAnalysis(const QImage &image, double pointsPerPixel);
    ~PageAnalysis();

    // 1 upright, 3 upside down; 2 turned a quarter counter-clockwise (it reads upright after a
    // clockwise quarter turn), 4 turned a quarter clockwise: the application turns the page by
    // -90 degrees for 2 and by 90 for 4 (counter-clockwise positive).
    int rotationCode() const;
    // The turn in degrees (counter-clockwise positive) that makes the text lines level; 0 when
    // no skew is found.
    double skewDegrees() const;
    // Turns the image upright for the given rotation code; what follows reads the turned image.
    void turnUpright(int rotationCode);

    // The Tesseract language string ("eng+fra") for the wanted codes that have traineddata;
    // each one left out is logged. "eng" when none is left.
    static QString availableLanguages(const QStringList &wanted);
    // The zone XML of the recognised text; none when the engine cannot start.
    std::optional<QByteArray> textXml(const QString &languages, const Progress &progress) const;
    // The zone XML of form elements: long horizontal rules and small hollow squares.
    QByteArray formXml() const;
    // The layout blocks, in reading order; none when the engine cannot start.
    std::optional<QList<Block>> blocks() const;

    double pointsPerPixel() const { return m_pointsPerPixel; }
    QSize pixelSize() const;

private:
    int resolution() const;

    PixPointer m_pix;
    double m_pointsPerPixel;
};
