/*
 * Builds a small one-page PDF holding a line of text or a picture and embeds it in a page as a
 * pagination artifact. Text lines go through textBand, which writes the content operators by hand
 * for a standard font and falls back to a painter otherwise; watermarks are drawn by the painter,
 * or reuse an object the caller supplies. The results meet in the engine's embed call, tagged with
 * a subtype name that removal and counting later look for. No state is kept between calls, so what
 * a later run finds lies in the page content.
 */
#include "model/commands/PageStamps.h"

#include "model/imprints/RZOnePagePDF.h"
#include "model/page/RZPDFPage.h"

#include <QBPDFKit/content/QBPDFArtifactType.h>
#include <QBPDFKit/page/QBPDFImprint.h>
#include <QBPDFKit/page/QBPDFPage.h>

#include <QFontMetricsF>
#include <QPainter>
#include <QRegularExpression>

namespace PageStamps {

namespace {

using Subtype = QBPDFArtifactType::PaginationSubtype;

// A counter-clockwise turn about `centre`; none for 0.
std::optional<QTransform> turnAbout(QPointF centre, double degrees)
{
    if (degrees == 0)
        return std::nullopt;
    // QTransform applies the left factor first: the centre moves to the origin, the turn happens
    // there, then the centre moves back. With centre (300, 400) and 90 degrees, (310, 400) becomes
    // (10, 0), then (0, 10), then (300, 410).
    return QTransform::fromTranslate(-centre.x(), -centre.y()) * QTransform().rotate(degrees)
           * QTransform::fromTranslate(centre.x(), centre.y());
}

// The standard PDF font that draws the font as it is, when there is one: readers have it, so
// nothing is embedded.
std::optional<QByteArray> standardFontName(const QFont &font)
{
    // The names returned below are upright regular faces, so a bold or italic font would lose its
    // style.
    if (font.bold() || font.italic())
        return std::nullopt;
    const QString family = font.family();
    if (family == u"Helvetica" || family == u"Arial")
        return QByteArray("Helvetica");
    if (family == u"Times" || family == u"Times New Roman")
        return QByteArray("Times-Roman");
    if (family == u"Courier" || family == u"Courier New")
        return QByteArray("Courier");
    return std::nullopt;
}

// The text as a PDF string in WinAnsi (Latin-1 here), or none when it holds other characters.
std::optional<QByteArray> latinString(const QString &text)
{
    QByteArray string("(");
    for (const QChar character : text) {
        if (character.unicode() > 0xff || character.unicode() < 0x20)
            return std::nullopt;
        const char byte = char(character.unicode());
        // Parentheses delimit a PDF string and the backslash escapes, so each gets a backslash
        // before it: a(b becomes (a\(b).
        if (byte == '(' || byte == ')' || byte == '\\')
            string += '\\';
        string += byte;
    }
    return string + ')';
}

// The band of texts drawn in a standard font, written directly: far cheaper than a painter's
// PDF, which embeds the font anew each time. None when a text or the font needs the painter.
std::optional<QByteArray> standardFontBand(QSizeF band, const QFont &font, const QColor &color,
                                           const QList<std::pair<QString, double>> &texts)
{
    const auto name = standardFontName(font);
    if (!name)
        return std::nullopt;
    const QFontMetricsF metrics(font);
    // PDF y grows upwards from the band's bottom, so the baseline sits at the descent. The
    // painter's y grows downwards, hence height minus descent in textBand; for height 14 and
    // descent 3 that is 3 here and 11 there, the same line.
    const double baseline = metrics.descent();
    QByteArray content = "BT /F1 " + RZOnePagePDF::number(font.pointSizeF()) + " Tf " + RZOnePagePDF::number(color.redF())
                         + ' ' + RZOnePagePDF::number(color.greenF()) + ' ' + RZOnePagePDF::number(color.blueF()) + " rg\n";
    for (const auto &[text, x] : texts) {
        const auto string = latinString(text);
        // One unsuitable text gives up the whole band, so the texts of a line are all drawn the
        // same way.
        if (!string)
            return std::nullopt;
        // Tm replaces the text matrix rather than adding to it, so each x counts from the band's
        // left edge, whatever was shown before.
        content += "1 0 0 1 " + RZOnePagePDF::number(x) + ' ' + RZOnePagePDF::number(baseline) + " Tm " + *string + " Tj\n";
    }
    content += "ET";
    RZOnePagePDF pdf;
    // Object number 1 and the name F1 must agree with the resources below and the Tf operator
    // above.
    pdf.setObject(1, "<< /Type /Font /Subtype /Type1 /BaseFont /" + *name + " /Encoding /WinAnsiEncoding >>");
    return pdf.finish(band, content, "<< /Font << /F1 1 0 R >> >>");
}

// The band's one-page PDF with the texts on one line: in a standard font when it can, else
// painted.
QByteArray textBand(QSizeF band, const QFont &font, const QColor &color, const QList<std::pair<QString, double>> &texts)
{
    if (const auto standard = standardFontBand(band, font, color, texts))
        return *standard;
    const double descent = QFontMetricsF(font).descent();
    return RZOnePagePDF::drawn(band, [&](QPainter &painter) {
        painter.setFont(font);
        painter.setPen(color);
        for (const auto &[text, x] : texts)
            painter.drawText(QPointF(x, band.height() - descent), text);
    });
}

// A crop box may reach beyond the media box; the intersection keeps the watermark centred on the
// part that shows.
QRectF visibleBox(QBPDFPage &page)
{
    return page.hasCropBox() ? page.cropBox().intersected(page.mediaBox()) : page.mediaBox();
}

// False covers both an imprint that could not be made and a page that refused it; the stamping
// functions turn it into none. Watermarks pass true for startOfStream, header and footer lines
// false: what comes earlier in a PDF stream is painted beneath what follows.
bool embed(QBPDFPage &page, const QByteArray &pdf, QPointF location, bool startOfStream, Subtype subtype, double opacity,
           const QString &baseName, std::optional<QTransform> transform = std::nullopt)
{
    const auto imprint = QBPDFImprint::imprintWithData(pdf, location);
    return imprint && page.embed(*imprint, startOfStream, QBPDFArtifactType::pagination(subtype), opacity, baseName,
                                 transform, false);
}

} // namespace

// The answer has three states, so test has_value() before reading it: an optional holding false
// still counts as true in a plain condition.
std::optional<bool> stampHeaderFooter(RZPDFPage &page, qsizetype index, qsizetype pageCount,
                                      const HeaderFooterSettings &settings)
{
    const auto pdfPage = page.pdfPage();
    if (!pdfPage)
        return false;
    const HeaderFooterSettings::Texts texts = settings.texts(index, pageCount);
    // This returns before the removal below, so a page with no text to show keeps the line it has.
    if (std::all_of(std::begin(texts.parts), std::end(texts.parts), [](const QString &text) { return text.isEmpty(); }))
        return false;
    const QRectF box = pdfPage->hasCropBox() ? pdfPage->cropBox() : pdfPage->mediaBox();
    const QSizeF band(box.width(), HeaderFooterSettings::lineHeight(settings.font.pointSizeF()));
    // Each text with where it starts: the left one at the left margin, the right one ending at
    // the right margin, the centre one centred.
    const QFontMetricsF metrics(settings.font);
    QList<std::pair<QString, double>> placed;
    // The share is the part of the text's width lying left of x. In a band 600 wide with a right
    // margin of 36, a text 100 wide starts at 564 - 100 = 464 on the right and at 300 - 50 = 250
    // in the centre.
    const auto place = [&](const QString &text, double x, double share) {
        if (!text.isEmpty())
            placed.append({text, x - metrics.horizontalAdvance(text) * share});
    };
    place(texts.parts[HeaderFooterSettings::left], settings.leftMargin, 0);
    place(texts.parts[HeaderFooterSettings::right], band.width() - settings.rightMargin, 1);
    place(texts.parts[HeaderFooterSettings::centre], band.width() * 0.5, 0.5);
    const QByteArray pdf = textBand(band, settings.font, settings.color, placed);
    const QString subtype = settings.isHeader() ? header : footer;
    // The old line must go before the new one is embedded: both carry the same subtype, so a later
    // removal would take the new one too.
    pdfPage->removeArtifacts(subtype, false);
    if (!embed(*pdfPage, pdf, QPointF(box.left(), settings.lineBottom(box)), false,
               settings.isHeader() ? Subtype::header : Subtype::footer, 1.0, subtype))
        return std::nullopt;
    return true;
}

// Unlike stampHeaderFooter, this removes no earlier footer, so several lines can stand on one page
// and a repeated call adds another.
std::optional<bool> stampFooterLine(QBPDFPage &page, const QString &text, const QRectF &band, const QFont &font,
                                    const QColor &color)
{
    if (text.isEmpty())
        return false;
    const QByteArray pdf = textBand(band.size(), font, color, {{text, 0.0}});
    if (!embed(page, pdf, band.topLeft(), false, Subtype::footer, 1.0, footer))
        return std::nullopt;
    return true;
}

// The object wins over the image, and the image over the text. Watermarks already on the page
// stay; a caller that wants to replace them calls removeArtifacts first.
std::optional<bool> stampWatermark(RZPDFPage &page, const Watermark &watermark)
{
    const auto pdfPage = page.pdfPage();
    if (!pdfPage)
        return std::nullopt;
    const double opacity = std::clamp(watermark.opacity, 0.0, 1.0);
    if (watermark.object) {
        // An object turns about its own centre, not the page's, so it stays where it stands.
        const QPointF centre = watermark.object->rect().center();
        // The constant needs its namespace here because the parameter of the same name hides it.
        return pdfPage->embed(*watermark.object, true, QBPDFArtifactType::pagination(Subtype::watermark), opacity,
                              PageStamps::watermark, turnAbout(centre, watermark.rotationDegrees), false)
                   ? std::optional(true)
                   : std::nullopt;
    }
    const QRectF box = visibleBox(*pdfPage);
    QSizeF size;
    QByteArray pdf;
    if (!watermark.image.isNull()) {
        // The picture fits into half the page's width and height with its proportions kept: 1000
        // by 500 on a 600 by 800 page becomes 300 by 150.
        size = QSizeF(watermark.image.size()).scaled(box.size() * 0.5, Qt::KeepAspectRatio);
        pdf = RZOnePagePDF::drawn(size, [&](QPainter &painter) { painter.drawImage(QRectF(QPointF(), size), watermark.image); });
    } else {
        QFont font(QStringLiteral("Helvetica"), 72);
        const double width = QFontMetricsF(font).horizontalAdvance(watermark.text);
        // An empty text has no width; stopping here also keeps the division below from a zero
        // divisor.
        if (width <= 0)
            return std::nullopt;
        // The width measured at size 72 is scaled to four fifths of the page, capped at 144. On a
        // page 600 wide, a text measuring 720 gets 72 * 480 / 720 = 48, while one measuring 72
        // would get 480 and is held to 144.
        font.setPointSizeF(std::min(144.0, 72 * box.width() * 0.8 / width));
        // Measured again at the final size, since the stamp's size and centring depend on it.
        const QFontMetricsF metrics(font);
        size = QSizeF(metrics.horizontalAdvance(watermark.text), metrics.height());
        pdf = RZOnePagePDF::drawn(size, [&](QPainter &painter) {
            painter.setFont(font);
            painter.setPen(QColor(128, 128, 128));
            painter.drawText(QPointF(0, metrics.ascent()), watermark.text);
        });
    }
    const QPointF centre = box.center();
    // The location is the corner with the smallest x and y: a 300 by 150 stamp centred on (300,
    // 400) goes to (150, 325).
    if (!embed(*pdfPage, pdf, centre - QPointF(size.width() / 2, size.height() / 2), true, Subtype::watermark, opacity,
               PageStamps::watermark, turnAbout(centre, watermark.rotationDegrees)))
        return std::nullopt;
    return true;
}

std::optional<bool> removeArtifacts(RZPDFPage &page, const QString &subtype)
{
    const auto pdfPage = page.pdfPage();
    // The answer is never none: a page without a PDF page or without such artifacts gives false,
    // as does a removal that reports false.
    return pdfPage && pdfPage->hasArtifacts(subtype) && pdfPage->removeArtifacts(subtype, false);
}

qsizetype artifactCount(const RZPDFPage &page, const QString &subtype)
{
    const auto pdfPage = page.pdfPage();
    if (!pdfPage)
        return 0;
    // Stopping at the first > keeps a match inside one property dictionary, and the word boundary
    // keeps a longer name that begins with the subtype from counting. The subtype enters the
    // pattern unescaped, so pass a plain name.
    const QRegularExpression sequence(QStringLiteral("/Artifact\\s*<<[^>]*/Subtype\\s*/%1\\b").arg(subtype));
    // Latin-1 maps each byte to one character, so binary data in the content cannot break the
    // decoding.
    const QString content = QString::fromLatin1(RZOnePagePDF::pageContent(*pdfPage));
    return content.count(sequence);
}

} // namespace PageStamps
