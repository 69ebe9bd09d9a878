#pragma once

#include "model/commands/HeaderFooterSettings.h"

#include <QByteArray>
#include <QImage>
#include <QRectF>
#include <QString>
#include <memory>
#include <optional>

class QBPDFImprint;
class QBPDFPage;
class QColor;
class QFont;
class RZPDFPage;

// What header, footer and watermark runs do to one page: the engine stamps a one-page PDF into
// the page content inside an artifact of the subtype ("Header", "Footer", "Watermark"), so a
// later run finds, replaces or removes it. The page's old header or footer goes when a new one
// comes. Each edit answers whether the page changed, or none when the engine refused it; the
// engine registers its own undo. Needs a QGuiApplication (fonts). Main thread.
namespace PageStamps {

inline const QString watermark = QStringLiteral("Watermark");
inline const QString header = QStringLiteral("Header");
inline const QString footer = QStringLiteral("Footer");

// The header or footer line of the page at `index` of a document of `pageCount` pages; false
// for a page with no text to show.
std::optional<bool> stampHeaderFooter(RZPDFPage &page, qsizetype index, qsizetype pageCount,
                                      const HeaderFooterSettings &settings);

// One line of text stamped as a footer in `band` (page space: its x and y the lower left
// corner); false for an empty text.
std::optional<bool> stampFooterLine(QBPDFPage &page, const QString &text, const QRectF &band, const QFont &font,
                                    const QColor &color);

// What a watermark shows: a page object where it stands, or a text or a picture centred on the
// page.
struct Watermark
{
    std::shared_ptr<QBPDFImprint> object;
    QString text;
    QImage image;
    // 0 draws nothing visible, 1 opaque.
    double opacity = 0.5;
    // Counter-clockwise about the page centre.
    double rotationDegrees = 0;
};
std::optional<bool> stampWatermark(RZPDFPage &page, const Watermark &watermark);

// Removes every artifact of the subtype; whether there was one.
std::optional<bool> removeArtifacts(RZPDFPage &page, const QString &subtype);
// How many artifacts of the subtype the page content holds.
qsizetype artifactCount(const RZPDFPage &page, const QString &subtype);

} // namespace PageStamps
