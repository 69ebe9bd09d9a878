#pragma once

#include <QColor>
#include <QImage>
#include <QList>
#include <QSize>
#include <QString>
#include <optional>

// The one colour palette every colour control offers: six groups of five shades made from the
// base colours of the bundled palette file, its further colours, the no-colour entry and, last,
// the custom entry (any colour, from the colour dialog). It also draws the 24 × 24 swatches that
// show a colour, a stroke colour as a ring, an opacity and a selection; the palette colours'
// swatches are drawn once, when the palette is made. Filled once, never changed; main thread.
class ColorPalette
{
public:
    struct Entry
    {
        enum class Kind { color, none, custom };
        Kind kind = Kind::none;
        QColor color;
    };

    static constexpr int swatchSize = 24;
    static constexpr qsizetype notFound = -1;
    static inline const QString paletteFileName = QStringLiteral("ColorPalette.plist");

    // The palette of the bundled file, made on first use at the screen's pixel ratio.
    static const ColorPalette &sharedColorPicker();
    // The palette of the property list at `path`, its swatches drawn at `devicePixelRatio`. A
    // missing or damaged file leaves only the custom entry and the no-colour swatches.
    explicit ColorPalette(const QString &path, qreal devicePixelRatio = 1.0);

    qsizetype countOfColors() const { return m_colors.size(); }
    const Entry &colorAtIndex(qsizetype index) const { return m_colors.at(index); }
    // The index of the first entry within 0.005 of the colour in red, green and blue (alpha is
    // not compared; colours of other models are made RGB first); no colour gives the no-colour
    // entry's index.
    qsizetype indexOfColor(const std::optional<QColor> &color) const;

    QImage filledOvalAtIndex(qsizetype index, bool selected) const;
    QImage strokedOvalAtIndex(qsizetype index, bool selected) const;
    qsizetype filledOvalCount() const { return m_filledOvals.size(); }
    qsizetype strokedOvalCount() const { return m_strokedOvals.size(); }
    // A swatch: the fill as an oval, the stroke as a ring, both at `opacityPercent`, over the
    // selection ring when selected; the no-colour swatch where neither shows.
    QImage ovalWithFillColor(const std::optional<QColor> &fill, const std::optional<QColor> &stroke,
                             int opacityPercent = 100, bool selected = false) const;
    QImage selectedOval() const { return m_selectedOval; }
    QImage selectedImageOfImage(const QImage &image) const;
    QImage selectImage(const QImage &image, QSize size) const;
    // The image placed in `size`: centred where it fits, filling the size where it does not.
    static QImage centerImage(const QImage &image, QSize size);

private:
    void loadColors(const QString &path);
    void createColorImages();
    qsizetype placeholderIndex() const;
    QImage newImage(QSize size = QSize(swatchSize, swatchSize)) const;
    QImage drawnFill(const QColor &fill, bool withStroke) const;
    QImage drawnRing(const QColor &stroke) const;
    QImage noColorArtwork(bool stroked) const;
    QImage selectedOvalArtwork() const;

    qreal m_pixelRatio;
    QList<Entry> m_colors;
    QList<QImage> m_filledOvals;
    QList<QImage> m_filledOvalsSelected;
    QList<QImage> m_strokedOvals;
    QList<QImage> m_strokedOvalsSelected;
    QImage m_selectedOval;
};
