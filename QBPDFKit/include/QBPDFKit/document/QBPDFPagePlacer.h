#pragma once

#include <QBPDFKit/support/QBPDFKitExport.h>

#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QTransform>
#include <memory>
#include <optional>

class QIODevice;
class QBPDFDocument;
class QBPDFPage;

// Builds a new document whose pages show pages of other documents, each placed as a Form
// XObject through a matrix: print sheets, pages drawn on pages. The pages placed keep their
// content as it is (text stays text); every object of a source document is copied into the new
// document once, however many pages use it. Annotations are not carried over. The source
// documents must not change while pages are placed. One thread at a time; the new document's
// template is compiled in, so building never throws.
class QBPDFKIT_EXPORT QBPDFPagePlacer
{
public:
    QBPDFPagePlacer();
    ~QBPDFPagePlacer();
    QBPDFPagePlacer(const QBPDFPagePlacer &) = delete;
    QBPDFPagePlacer &operator=(const QBPDFPagePlacer &) = delete;

    // Starts a new page of `size` points (its media box at the origin) after those made so far.
    void beginPage(QSizeF size);
    // What is placed until the matching endGroup draws through `matrix` (after any matrix of
    // an enclosing group), clipped to `clip` given in the group's own space.
    void beginGroup(const QTransform &matrix, const std::optional<QRectF> &clip = std::nullopt);
    void endGroup();
    // Draws `page` as it shows (its visible area turned by its rotation, the lower-left corner at
    // the origin, one unit a point) through `matrix` onto the page begun last. False, nothing
    // drawn, without a page begun or when the source page has no dictionary or visible area.
    // Below an `opacity` of 1 (stroking and filling alike), or with a PDF `blendMode` name
    // other than "Normal" ("Multiply", "Darken" …), the page mixes with what lies beneath.
    bool placePage(QBPDFPage &page, const QTransform &matrix, double opacity = 1, const QString &blendMode = {});
    // How many pages were begun.
    qsizetype pageCount() const;

    // The document with its pages in the order begun: written whole to `device` as its bytes
    // are made. False when there is no page or the device refused some bytes.
    bool write(QIODevice &device);

private:
    struct Private;
    std::unique_ptr<Private> d;
};
