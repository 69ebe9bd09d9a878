#include "page/ReplacementText.h"

#include "images/SubtreeCopy.h"
#include "page/PageContentWriter.h"
#include "page/PageHost.h"
#include "platform/PlatformPDFContext.h"

#include <QBPDFKit/content/Node.h>
#include <QBPDFKit/content/QBPDFStreamList.h>
#include <QBPDFKit/content/QBPDFStreamStructure.h>
#include <QBPDFKit/fonts/QBPDFFont.h>
#include "fonts/FontTables.h"
#include <QBPDFKit/graphics/QBPDFGraphicsState.h>
#include <QBPDFKit/objects/QBPDFObjectDictionary.h>
#include <QBPDFKit/objects/QBPDFObjectName.h>
#include <QBPDFKit/objects/QBPDFObjectReference.h>
#include <QBPDFKit/page/QBPDFPage.h>
#include <QBPDFKit/support/UndoManager.h>
#include <QBPDFKit/syntax/QBPDFUtilities.h>
#include <QBPDFKit/text/QBPDFBaseline.h>
#include <QBPDFKit/text/QBPDFTextBlob.h>
#include <QBPDFKit/graphics/NodeRef.h>

#include <QHash>
#include <QLineF>
#include <QRegularExpression>
#include <QSet>
#include <cmath>

using namespace Qt::StringLiterals;

namespace qbpdf {

namespace {

using Blobs = QList<std::shared_ptr<QBPDFTextBlob>>;

QRectF unionOfRects(const QList<std::shared_ptr<QBPDFBaseline>> &baselines, Range range)
{
    QRectF area;
    for (const auto &baseline : baselines)
        area = area.united(baseline->rectForRangeInPageString(range));
    return area;
}

PlatformFont platformFontFor(const QBPDFPage &page, const QBPDFGraphicsState &state, double size)
{
    const auto font = page.fontWithName(state.TfontKey());
    const auto matched = font ? font->CTFont() : std::nullopt;
    return (matched ? *matched : QBPDFDefaultFont()).fontWithSize(size);
}

// The matrix as six numbers followed by the operator; none when a number is not finite.
std::optional<QByteArray> matrixOperation(const QTransform &matrix, QByteArrayView op)
{
    const double values[] = {matrix.m11(), matrix.m12(), matrix.m21(), matrix.m22(), matrix.dx(), matrix.dy()};
    QByteArray bytes;
    for (const double value : values) {
        if (!std::isfinite(value))
            return std::nullopt;
        bytes += trimmedFloatBytes(value) + ' ';
    }
    return bytes + op.toByteArray();
}

std::shared_ptr<QBPDFObjectDictionary> dictionaryEntry(const std::shared_ptr<QBPDFObjectDictionary> &dictionary,
                                                       const QString &key)
{
    const QBPDFObjectPtr value = dictionary ? dictionary->object(key) : nullptr;
    return value ? value->asDictionary() : nullptr;
}

std::shared_ptr<QBPDFObjectDictionary> pageFontResources(const QBPDFPage &page)
{
    const auto dictionary = page.pageDictionary();
    const QBPDFObjectPtr resources = dictionary ? dictionary->objectFromAncestorsForKey(u"Resources"_s) : nullptr;
    return dictionaryEntry(resources ? resources->asDictionary() : nullptr, u"Font"_s);
}

// The /Font resources of the content that shows the blob: the page's, or a form's.
std::shared_ptr<QBPDFObjectDictionary> fontsWhereShown(QBPDFPage &page, const QBPDFTextBlob &blob)
{
    const auto ref = blob.nodeRef();
    const auto node = ref ? ref->node() : nullptr;
    const QStringList forms = node ? PageContentWriter::formNamePath(node) : QStringList();
    return dictionaryEntry(PageContentWriter(page).resourcesObjectForNames(forms), u"Font"_s);
}

// A font resource name that is neither among `taken` nor used before; it joins `taken`.
QString freshFontName(QSet<QString> &taken)
{
    QString name;
    for (qint64 suffix = 1; name.isEmpty() || taken.contains(name); ++suffix)
        name = u"FvR"_s + QString::number(suffix);
    taken.insert(name);
    return name;
}

// The drawing of the string in the font, its baseline `descent` above the bottom of a page
// the size of the area; kerned closer when its natural width is more than the area's.
QByteArray drawnString(const QString &string, const PlatformFont &font, const QRectF &area, double *baselineY)
{
    const double width = font.advance(string);
    PlatformPDFContext context;
    QPainter &painter = context.beginPage(QRectF(QPointF(), area.size()));
    *baselineY = std::ceil(area.height()) - font.descent();
    painter.setFont(font.font());
    // Too wide for its place, the string is narrowed to fit, not run over the text after it (the
    // writer takes no letter spacing from the font).
    if (width > area.width() && area.width() > 0)
        painter.scale(area.width() / width, 1);
    painter.drawText(QPointF(0, *baselineY), string);
    context.endPage();
    return context.close();
}

// The blobs of the line that show any of the range, in line order.
Blobs blobsShowing(const QBPDFBaseline &baseline, Range range)
{
    Blobs showing;
    for (const auto &blob : baseline.blobs()) {
        const Range own{blob->rangeInPageString().location, blob->string().size()};
        if (own.location < range.end() && range.location < own.end())
            showing.append(blob);
    }
    return showing;
}

// The nodes that show the blobs, when every blob has one and all lie in one list.
std::optional<QList<std::shared_ptr<Node>>> nodesOf(const Blobs &blobs)
{
    QList<std::shared_ptr<Node>> nodes;
    for (const auto &blob : blobs) {
        const auto ref = blob->nodeRef();
        const auto node = ref ? ref->node() : nullptr;
        if (!node || !node->list() || (!nodes.isEmpty() && node->list() != nodes.first()->list()))
            return std::nullopt;
        nodes.append(node);
    }
    return nodes;
}

std::shared_ptr<QBPDFObjectDictionary> fontCategory(const std::shared_ptr<QBPDFObjectDictionary> &resources)
{
    if (const auto fonts = dictionaryEntry(resources, u"Font"_s))
        return fonts;
    const auto fonts = QBPDFMakeDictionary({});
    resources->setObject(u"Font"_s, fonts);
    return fonts;
}

// The one-byte codes that show the string in a simple font whose glyphs are all at hand (not
// embedded, or embedded whole); none when a character has no code or the font may be a subset.
std::optional<QByteArray> codesInFont(const QBPDFFont &font, const QString &string)
{
    static const QRegularExpression subsetTag(u"^[A-Z]{6}\\+"_s);
    const auto descriptor = dictionaryEntry(font.fontDictionary(), u"FontDescriptor"_s);
    const bool embedded = descriptor
        && (descriptor->object(u"FontFile"_s) || descriptor->object(u"FontFile2"_s) || descriptor->object(u"FontFile3"_s));
    if (font.isTwoByte() || font.fontType() == QBPDFFontTypeType3 || font.fontType() == QBPDFFontTypeType0
        || (embedded && subsetTag.match(font.fontName()).hasMatch()))
        return std::nullopt;
    QHash<QChar, char> codes;
    for (int code = 255; code > 0; --code) {
        const char byte = char(code);
        const QString shown = font.stringForData(QByteArrayView(&byte, 1));
        if (shown.size() == 1)
            codes.insert(shown.front(), byte);
    }
    QByteArray bytes;
    for (const QChar character : string) {
        const auto code = codes.constFind(character);
        if (code == codes.cend())
            return std::nullopt;
        bytes += *code;
    }
    return bytes;
}

// The blob's text matrix moved to where its text starts (the parser keeps the matrix of the
// last positioning operator, not the advance of earlier text on the line); none when the
// transformation in force cannot be inverted.
std::optional<QTransform> startMatrix(const QBPDFTextBlob &blob)
{
    const QBPDFGraphicsState &state = blob.gstate();
    bool invertible = false;
    const QPointF start = state.CTM().inverted(&invertible).map(blob.textOrigin());
    const QTransform &matrix = state.textMatrix();
    if (!invertible)
        return std::nullopt;
    return QTransform(matrix.m11(), matrix.m12(), matrix.m21(), matrix.m22(), start.x(), start.y());
}

// A code's width for a font size of 1: the font's own, else as the matching platform font sets
// the character (standard fonts come without widths).
double glyphWidth(const QBPDFFont &font, const PlatformFont &measuring, char code)
{
    const double own = font.widthForGlyph(quint8(code));
    return own > 0 ? own : measuring.advance(font.stringForData(QByteArrayView(&code, 1)));
}

QByteArray literalString(const QByteArray &bytes)
{
    QByteArray literal = "(";
    for (const char byte : bytes) {
        const auto value = quint8(byte);
        if (byte == '(' || byte == ')' || byte == '\\')
            literal += '\\';
        if (value < 32 || value > 126)
            literal += '\\' + QByteArray::number(value, 8).rightJustified(3, '0');
        else
            literal += byte;
    }
    return literal + ')';
}

// The string shown in the source's own font and text state from where the range starts, drawn
// narrower when it would be wider than the area; none when that font cannot show it. Narrowed by
// its horizontal scaling, not its spacing: every gap shrinks with its glyphs, so a word space
// still parts the words it parts, where closer spacing would take the spaces out of the text.
std::optional<QByteArray> inPageFont(QBPDFPage &page, const QBPDFTextBlob &blob, const QString &string,
                                     const QRectF &area)
{
    const QBPDFGraphicsState &source = blob.gstate();
    const auto ownFonts = fontsWhereShown(page, blob);
    const auto font = page.fontWithName(source.TfontKey());
    const auto codes = font && ownFonts && ownFonts->object(source.Tfont()) ? codesInFont(*font, string) : std::nullopt;
    if (!codes || codes->isEmpty())
        return std::nullopt;
    const double scaling = source.ThorizontalScaling();
    double width = 0;
    const PlatformFont measuring = platformFontFor(page, source, 1.0);
    for (const char code : *codes)
        width += (glyphWidth(*font, measuring, code) * source.TfontSize() + source.TcharSpacing()
                  + (code == ' ' ? source.TwordSpacing() : 0.0))
                 * scaling;
    const QTransform toDisplay = source.textMatrix() * source.CTM();
    const QLineF unit = toDisplay.map(QLineF(0, 0, 1, 0));
    double narrowed = scaling;
    if (unit.length() > 0 && width != 0 && std::abs(width) * unit.length() > area.width())
        narrowed *= area.width() / (std::abs(width) * unit.length());
    auto start = startMatrix(blob);
    // On a level line the range can start past its run's origin, after a kerning move: the
    // replacement starts where the range does.
    if (start && unit.dy() == 0 && unit.dx() > 0 && toDisplay.m21() == 0 && area.x() > blob.textOrigin().x())
        *start = QTransform::fromTranslate((area.x() - blob.textOrigin().x()) / unit.length(), 0) * *start;
    const auto matrix = start ? matrixOperation(*start, "Tm") : std::nullopt;
    if (!matrix || !std::isfinite(narrowed))
        return std::nullopt;
    return "BT /" + source.Tfont().toLatin1() + ' ' + trimmedFloatBytes(source.TfontSize()) + " Tf "
           + trimmedFloatBytes(narrowed * 100) + " Tz " + *matrix + ' ' + literalString(*codes) + " Tj ET\n";
}

QByteArray fillColour(const QBPDFGraphicsState &source)
{
    const QColor fill = source.nonstrokeColor();
    return trimmedFloatBytes(fill.redF()) + ' ' + trimmedFloatBytes(fill.greenF()) + ' '
           + trimmedFloatBytes(fill.blueF()) + " rg ";
}

// What keeps the text position where the blob's operation left it, once the operation is gone:
// an advance as wide as the blob (from its line's start when `fromLineStart`, the text matrix
// being set to the line matrix then), so that operators after it still show their text in place.
QByteArray textMove(const QBPDFTextBlob &blob, bool fromLineStart)
{
    const QBPDFGraphicsState &state = blob.gstate();
    const double unit = (state.textMatrix() * state.CTM()).map(QLineF(0, 0, 1, 0)).length();
    bool invertible = false;
    const QTransform fromDisplay = (state.textLineMatrix() * state.CTM()).inverted(&invertible);
    const double lead = fromLineStart && invertible ? fromDisplay.map(blob.textOrigin()).x() : 0.0;
    const double scale = state.TfontSize() * state.ThorizontalScaling();
    const double advance = -(lead + blob.width() / unit) * 1000.0 / scale;
    if (unit <= 0 || scale == 0 || !std::isfinite(advance))
        return {};
    return " [" + trimmedFloatBytes(advance) + "] TJ";
}

// Ligature characters (as "fi" reads from many fonts) spelt out, so that the new text reads as
// its letters whatever the drawing's font makes of them.
QString withoutLigatures(const QString &text)
{
    QString spelt;
    for (const QChar character : text) {
        if (character.unicode() >= 0xFB00 && character.unicode() <= 0xFB06)
            spelt += QString(character).normalized(QString::NormalizationForm_KC);
        else
            spelt += character;
    }
    return spelt;
}

} // namespace

std::optional<QByteArray> ReplacementText::contentDataForReplacement(const QString &string, Range range,
                                                                     QMap<QString, QBPDFObjectPtr> *fonts)
{
    const auto baselines = m_page.baselinesFromCharPosition(range.location, range.end());
    const auto startBlobs = baselines && !baselines->isEmpty()
        ? baselines->first()->blobsFromCharPosition(range.location, range.location)
        : std::nullopt;
    if (!startBlobs || startBlobs->isEmpty())
        return std::nullopt;
    // A range's rectangle ends where the character after it starts; a space after it stays clear,
    // so that the replacement does not run into the next word.
    const QString pageText = m_page.pageString();
    const bool spaceAfter = range.end() < pageText.size() && pageText.at(range.end()).isSpace();
    const QRectF area = unionOfRects(*baselines, Range{range.location, range.length + (spaceAfter ? 0 : 1)});
    const QBPDFGraphicsState &source = startBlobs->first()->gstate();
    const double size = QBPDFPage::fontSizeFromGraphicsState(&source);
    if (area.isEmpty() || size <= 0)
        return std::nullopt;
    // The page's own font serves when it has every character.
    if (const auto reused = inPageFont(m_page, *startBlobs->first(), string, area)) {
        if (fonts)
            fonts->clear();
        return "ET q " + fillColour(source) + '\n' + *reused + "Q BT";
    }
    const PlatformFont font = platformFontFor(m_page, source, size);

    double baselineY = 0;
    const QByteArray drawing = drawnString(string, font, area, &baselineY);
    const auto opened = drawing.isEmpty() ? std::nullopt : PageHost::installed().openFirstPage(drawing);
    const auto document = m_page.pageDocument();
    if (!opened || !document)
        return std::nullopt;
    QBPDFPage &drawn = *opened->page;
    drawn.prepareForSearch();
    // Text the writer could not set as text (drawn as outlines) would not read as text.
    if (drawn.pageTextBlobs().isEmpty() && !string.trimmed().isEmpty())
        return std::nullopt;

    // The drawing's display space (y up from its page's bottom) goes onto the area, its baseline
    // onto the replaced text's own (the area's bottom holds the page font's descent, which the
    // platform font's need not match), then into the user space in force where it is inserted.
    const double drawnBaseline = drawn.mediaBox().height() - baselineY;
    const double baseline = startBlobs->first()->location().y();
    bool invertible = false;
    const QTransform toContent = QTransform::fromTranslate(area.x(), baseline - drawnBaseline)
                                 * source.CTM().inverted(&invertible);
    if (!invertible)
        return std::nullopt;

    const auto drawnFonts = pageFontResources(drawn);
    const auto ownFonts = fontsWhereShown(m_page, *startBlobs->first());
    QSet<QString> taken;
    if (ownFonts)
        for (const QString &name : ownFonts->dictionaryValue().keys())
            taken.insert(name);
    QMap<QString, QString> renamed; // drawing's font name → this page's
    QMap<QString, QBPDFObjectPtr> copied;

    QByteArray fragment = "ET q " + fillColour(source) + "0 Tc 0 Tw 100 Tz 0 Ts\n";
    for (const auto &blob : drawn.pageTextBlobs()) {
        const QBPDFGraphicsState &state = blob->gstate();
        const QString drawnName = state.Tfont();
        if (!renamed.contains(drawnName)) {
            const QBPDFObjectPtr fontObject = drawnFonts ? drawnFonts->object(drawnName) : nullptr;
            const auto copy = fontObject ? SubtreeCopy::intoDocument(fontObject, document) : nullptr;
            if (!copy)
                return std::nullopt;
            const QString name = freshFontName(taken);
            renamed.insert(drawnName, name);
            copied.insert(name, copy);
        }
        const auto start = startMatrix(*blob);
        const auto matrix = start ? matrixOperation(*start * state.CTM() * toContent, "Tm") : std::nullopt;
        const QByteArrayView operand = blob->blobStream();
        if (!matrix || operand.isEmpty())
            return std::nullopt;
        fragment += "BT /" + renamed.value(drawnName).toLatin1() + ' ' + trimmedFloatBytes(state.TfontSize()) + " Tf "
                    + *matrix + ' ' + operand.toByteArray() + (operand.front() == '[' ? " TJ" : " Tj") + " ET\n";
    }
    if (fonts)
        *fonts = copied;
    return fragment + "Q BT";
}

bool ReplacementText::replaceText(Range range, const QString &string)
{
    m_page.prepareForSelection();
    const auto baselines = range.length > 0 ? m_page.baselinesFromCharPosition(range.location, range.end() - 1)
                                            : std::nullopt;
    if (!baselines || baselines->size() != 1)
        return false;
    const Blobs blobs = blobsShowing(*baselines->first(), range);
    const auto nodes = nodesOf(blobs);
    if (blobs.isEmpty() || !nodes)
        return false;
    // The blobs' characters as the page text has them, with the spaces put between them.
    const qsizetype start = blobs.first()->rangeInPageString().location;
    const qsizetype end = blobs.last()->rangeInPageString().location + blobs.last()->string().size();
    QString text = m_page.pageString().mid(start, end - start);
    const qsizetype offset = range.location - start;
    if (offset < 0 || offset + range.length > text.size())
        return false;
    const Range covering{start, text.size()};
    text.replace(offset, range.length, string);
    text = withoutLigatures(text);

    QMap<QString, QBPDFObjectPtr> fonts;
    const auto fragment = contentDataForReplacement(text, covering, &fonts);
    const QBPDFGraphicsState &first = blobs.first()->gstate();
    const auto restart = matrixOperation(first.textLineMatrix(), "Tm");
    PageContentWriter writer(m_page);
    const auto resources = writer.resourcesObjectForNames(PageContentWriter::formNamePath(nodes->first()));
    if (!fragment || !restart || !resources)
        return false;

    const auto pageDictionary = m_page.pageDictionary();
    const QBPDFObjectPtr oldContents = pageDictionary->dictionaryValue().value(u"Contents"_s);
    const auto fontDictionary = fontCategory(resources);
    // Text inside a form takes the new fonts into the form's resources, whose names may differ.
    for (auto font = fonts.cbegin(); font != fonts.cend(); ++font) {
        if (fontDictionary->object(font.key()))
            return false;
    }
    qbpdf::UndoManager &manager = m_page.undoManager();
    manager.beginUndoGrouping();
    for (auto font = fonts.cbegin(); font != fonts.cend(); ++font)
        fontDictionary->setObject(font.key(), font.value());
    const bool replaced = writer.changeStructure(QBPDFStreamStructure::CacheSet::paths, true, [&](QBPDFStreamStructure &) {
        const auto list = nodes->first()->list();
        for (qsizetype index = 0; index < nodes->size(); ++index) {
            const QByteArray move = textMove(*blobs.at(index), index == 0);
            list->insert(QBPDFStreamElement::data(index == 0 ? *fragment + ' ' + *restart + move : move), nodes->at(index));
            list->remove(nodes->at(index));
        }
        // A form's own structure must know it changed for its stream to be rewritten.
        if (const auto edited = list->streamStructure())
            edited->markChanged();
        return true;
    });
    if (replaced && !m_page.skipPageStructureUndo()) {
        const std::weak_ptr<QBPDFPage> weakPage = m_page.weak_from_this();
        const QStringList names = fonts.keys();
        manager.registerUndo([weakPage, pageDictionary, oldContents, fontDictionary, names, range, string] {
            const auto page = weakPage.lock();
            if (!page)
                return;
            fontDictionary->addEntriesFromDictionary({}, names);
            pageDictionary->setObject(u"Contents"_s, oldContents);
            page->resetContent();
            if (const auto document = page->pageDocument())
                PageHost::installed().updateDocData(*document, false);
            page->undoManager().registerUndo([weakPage, range, string] {
                if (const auto again = weakPage.lock())
                    ReplacementText(*again).replaceText(range, string);
            });
        });
    }
    manager.endUndoGrouping();
    // The text model is read again from the new content.
    m_page.resetContent();
    return replaced;
}

} // namespace qbpdf
