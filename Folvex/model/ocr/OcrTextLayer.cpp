#include "model/ocr/OcrTextLayer.h"

#include "model/imprints/RZOnePagePDF.h"
#include "model/page/RZPDFPage.h"

#include <QCoreApplication>

#include <QBPDFKit/content/Interactable.h>
#include <QBPDFKit/content/Node.h>
#include <QBPDFKit/content/QBPDFStreamStructure.h>
#include <QBPDFKit/document/QBPDFDocument.h>
#include <QBPDFKit/page/QBPDFImprint.h>
#include <QBPDFKit/page/QBPDFPage.h>

#include <QFontMetricsF>
#include <QHash>
#include <QRegularExpression>
#include <algorithm>

namespace {

// The layer's form is drawn under this name, or under it with a number when the name was taken.
const QString kLayerName = QStringLiteral("FolvexOCR");

bool isInvocation(const qbpdf::Node &node)
{
    return node.element().kind() == QBPDFStreamElement::Kind::doX;
}

// The invocations of the page's layer forms in its own content (not inside other forms).
QList<std::shared_ptr<qbpdf::Node>> layerNodes(QBPDFPage &page)
{
    static const QRegularExpression layerName(QStringLiteral("^%1\\d*$").arg(kLayerName));
    QList<std::shared_ptr<qbpdf::Node>> nodes;
    const auto structure = page.streamStructure();
    if (!structure || structure->isUnusable())
        return nodes;
    structure->forEachRecursiveNode([&](const std::shared_ptr<qbpdf::Node> &node) {
        const auto *form = node->element().payloadIf<QBPDFStreamElement::FormInvocation>();
        if (form && isInvocation(*node) && layerName.match(form->name).hasMatch()
            && std::ranges::count_if(node->parentNodes(), [](const auto &each) { return isInvocation(*each); }) == 1)
            nodes.append(node);
        return true;
    });
    return nodes;
}

// F1 Helvetica, F2 bold, F3 oblique, F4 bold oblique.
const char *const kFonts[] = {"Helvetica", "Helvetica-Bold", "Helvetica-Oblique", "Helvetica-BoldOblique"};

int fontNumber(const OcrCharacterStyle &style)
{
    return 1 + (style.bold ? 1 : 0) + (style.italic ? 2 : 0);
}

QByteArray winAnsiString(QStringView text)
{
    QByteArray out = "(";
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        const char byte = u >= 0x20 && u < 0x100 && (u < 0x7f || u >= 0xa0) ? char(u) : '?';
        if (byte == '(' || byte == ')' || byte == '\\')
            out += '\\';
        out += byte;
    }
    return out + ')';
}

// The descent of the fonts the lines start in, measured once per face at a reference size and
// scaled: a page of many lines has few faces but many sizes, and metrics are slow to make.
class Descents
{
public:
    double of(QFont font)
    {
        const double size = font.pointSizeF();
        font.setPointSizeF(kReferenceSize);
        const QString key = font.key();
        auto known = m_descents.constFind(key);
        if (known == m_descents.cend())
            known = m_descents.insert(key, QFontMetricsF(font).descent());
        return *known * size / kReferenceSize;
    }

private:
    static constexpr double kReferenceSize = 100;
    QHash<QString, double> m_descents;
};

// One line: its runs of one style as TJ arrays, each character's kerning after it.
QByteArray lineContent(const OcrTextLine &line, Descents &descents)
{
    if (line.text.isEmpty() || line.pointSize <= 0)
        return {};
    const double descent = descents.of(line.fontAt(0));
    QByteArray out = "1 0 0 1 " + RZOnePagePDF::number(line.rect.x()) + ' '
        + RZOnePagePDF::number(line.rect.y() + descent) + " Tm\n";
    const QByteArray size = RZOnePagePDF::number(line.pointSize);
    int currentFont = 0;
    QByteArray run;
    const auto flush = [&] {
        if (!run.isEmpty())
            out += '[' + run + "] TJ\n";
        run.clear();
    };
    // Characters between two kernings go in one string.
    qsizetype start = 0;
    const auto takeText = [&](qsizetype end) {
        if (end > start)
            run += winAnsiString(QStringView(line.text).mid(start, end - start));
        start = end;
    };
    for (qsizetype i = 0; i < line.text.size(); ++i) {
        const OcrCharacterStyle style = line.styles.value(i);
        if (const int font = fontNumber(style); font != currentFont) {
            takeText(i);
            flush();
            currentFont = font;
            out += "/F" + QByteArray::number(font) + ' ' + size + " Tf\n";
        }
        if (style.kerning && *style.kerning != 0) {
            takeText(i + 1);
            run += ' ' + RZOnePagePDF::number(-*style.kerning * 1000 / line.pointSize) + ' ';
        }
    }
    takeText(line.text.size());
    flush();
    return out;
}

// From the page as shown (upright, origin at the bottom left of its visible area) to its user space.
QTransform shownToUser(const RZPDFPage &page, QBPDFPage &pdfPage)
{
    const QRectF media = pdfPage.mediaBox();
    const QRectF visible = (pdfPage.hasCropBox() ? pdfPage.cropBox() : media).intersected(media);
    return page.pageTransform().value_or(QTransform()).inverted() * QTransform::fromTranslate(visible.x(), visible.y());
}

// The frame the helper read the page in: the page as shown turned by `turn` degrees
// counter-clockwise, before it is moved back to the origin.
QRectF readFrame(QSizeF shownSize, qint64 turn)
{
    return QTransform().rotate(double(turn)).mapRect(QRectF(QPointF(), shownSize));
}

} // namespace

std::optional<QTransform> OcrTextLayer::readToPage(const RZPDFPage &page, qint64 turn)
{
    const auto pdfPage = page.pdfPage();
    if (!pdfPage)
        return std::nullopt;
    const QRectF read = readFrame(page.bounds().size(), turn);
    const QTransform readToShown =
        (QTransform().rotate(double(turn)) * QTransform::fromTranslate(-read.x(), -read.y())).inverted();
    return readToShown * shownToUser(page, *pdfPage);
}

QByteArray OcrTextLayer::layerPDF(QSizeF pageSize, const QList<OcrTextLine> &lines)
{
    RZOnePagePDF pdf;
    QByteArray fonts;
    for (int i = 0; i < 4; ++i) {
        pdf.setObject(quint32(i + 1), QByteArray("<< /Type /Font /Subtype /Type1 /BaseFont /") + kFonts[i]
                                          + " /Encoding /WinAnsiEncoding >>");
        fonts += " /F" + QByteArray::number(i + 1) + ' ' + QByteArray::number(i + 1) + " 0 R";
    }
    QByteArray content = "BT\n3 Tr\n";
    Descents descents;
    for (const OcrTextLine &line : lines)
        content += lineContent(line, descents);
    content += "ET\n";
    return pdf.finish(pageSize, content, "<< /Font <<" + fonts + " >> >>");
}

QSizeF OcrTextLayer::readFrameSize(QSizeF shownSize, qint64 turn)
{
    return readFrame(shownSize, turn).size();
}

std::shared_ptr<QBPDFImprint> OcrTextLayer::layer(QSizeF frameSize, const QList<OcrTextLine> &lines)
{
    if (lines.isEmpty())
        return nullptr;
    auto imprint = QBPDFImprint::imprintWithData(layerPDF(frameSize, lines), QPointF());
    const auto document = imprint->document();
    const auto layerPage = document ? document->pageAtIndex(0) : nullptr;
    if (!layerPage)
        return nullptr;
    // Reading the content of a page of many lines is the costly part of putting it on a page.
    layerPage->streamStructure();
    return imprint;
}

bool OcrTextLayer::apply(RZPDFPage &page, const std::shared_ptr<QBPDFImprint> &layer, qint64 turn)
{
    const auto pdfPage = page.pdfPage();
    if (!pdfPage)
        return false;
    if (!remove(page).has_value())
        return false;
    pdfPage->removeOCRText();
    if (!layer)
        return true;
    // The layer is drawn as the lines were read, then carried back onto the page as shown and
    // from there into the page's own space.
    const QTransform toUser = *readToPage(page, turn);
    layer->setLocation(QPointF(toUser.dx(), toUser.dy()));
    const QTransform turnOnly(toUser.m11(), toUser.m12(), toUser.m21(), toUser.m22(), 0, 0);
    // Turned about the layer's origin, where it was put.
    const QTransform about = QTransform::fromTranslate(-toUser.dx(), -toUser.dy()) * turnOnly
        * QTransform::fromTranslate(toUser.dx(), toUser.dy());
    return pdfPage->embed(*layer, false, std::nullopt, 1.0, kLayerName,
                          turnOnly.isIdentity() ? std::nullopt : std::optional<QTransform>(about), false);
}

QList<OcrTextLine> OcrTextLayer::levelled(QSizeF shownSize, QList<OcrTextLine> lines, double skew)
{
    if (skew == 0)
        return lines;
    const QTransform moved = QBPDFPage::pageTransformForSmallRotation(skew, QRectF(QPointF(), shownSize));
    for (OcrTextLine &line : lines)
        line.rect.moveCenter(moved.map(line.rect.center()));
    return lines;
}

qsizetype OcrTextLayer::layerCount(RZPDFPage &page)
{
    const auto pdfPage = page.pdfPage();
    return pdfPage ? layerNodes(*pdfPage).size() : 0;
}

std::optional<bool> OcrTextLayer::remove(RZPDFPage &page)
{
    const auto pdfPage = page.pdfPage();
    if (!pdfPage)
        return std::nullopt;
    const auto nodes = layerNodes(*pdfPage);
    if (nodes.isEmpty())
        return false;
    // Only the invocations go: the form stays among the resources, where an undo finds it again.
    pdfPage->remove(std::make_shared<qbpdf::Interactable>(nodes));
    if (!layerNodes(*pdfPage).isEmpty())
        return std::nullopt;
    return true;
}

PageArtifactCommands::Started OcrTextLayer::removalRun(const std::shared_ptr<RZPDFDocument> &document,
                                                       const QList<qsizetype> &pages)
{
    return PageArtifactCommands::started(document, pages, QCoreApplication::translate("OcrTextLayer", "Remove OCR Layer"),
                                         [](RZPDFPage &page, qsizetype) { return remove(page); });
}
