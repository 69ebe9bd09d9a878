/*
 * Turns zone XML into text lines and form fields placed in page coordinates. Both collect methods
 * parse the bytes into a flat element vector, wrap it in a Tree and pick elements by fixed paths
 * of names; XML that fails to parse gives an empty list, just like XML without matches. Each ln
 * element goes through a LineBuilder, which sets its words in Helvetica and spreads the difference
 * between the font's widths and the recognised positions over the characters. Vertical positions
 * are flipped: y grows upwards, and a rectangle's y is its lower edge.
 */
#include "services/ocr/OcrZoneReader.h"

#include <QFontMetricsF>
#include <QImage>
#include <QXmlStreamReader>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// The parsed XML: elements in document order with their children's indexes.
struct Element
{
    QString name;
    QXmlStreamAttributes attributes;
    QString text;
    QList<qsizetype> children;
};

// The zone XML of one page is small; deeper nesting than this is no zone XML.
constexpr int kMaximumDepth = 64;

std::optional<std::vector<Element>> parse(const QByteArray &xml)
{
    std::vector<Element> elements;
    QList<qsizetype> open;
    QXmlStreamReader reader(xml);
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartElement:
            if (open.size() >= kMaximumDepth)
                return std::nullopt;
            // The new element's index is the size before push_back. Indexes stay valid when the
            // vector grows, where pointers would not.
            if (!open.isEmpty())
                elements[open.last()].children.append(qsizetype(elements.size()));
            open.append(qsizetype(elements.size()));
            elements.push_back({reader.name().toString(), reader.attributes(), {}, {}});
            break;
        case QXmlStreamReader::EndElement:
            open.removeLast();
            break;
        case QXmlStreamReader::Characters:
            if (!open.isEmpty())
                elements[open.last()].text += reader.text();
            break;
        default:
            break;
        }
    }
    // An error, truncated input included, also ends the loop above, so the elements read so far
    // are discarded here instead of being returned half complete.
    if (reader.hasError())
        return std::nullopt;
    return elements;
}

class Tree
{
public:
    explicit Tree(std::vector<Element> elements) : m_elements(std::move(elements)) { }
    const Element &at(qsizetype index) const { return m_elements[size_t(index)]; }

    QList<qsizetype> children(qsizetype parent, QStringView name) const
    {
        QList<qsizetype> found;
        for (const qsizetype child : at(parent).children) {
            if (at(child).name == name)
                found.append(child);
        }
        return found;
    }
    QList<qsizetype> children(const QList<qsizetype> &parents, QStringView name) const
    {
        QList<qsizetype> found;
        for (const qsizetype parent : parents)
            found.append(children(parent, name));
        return found;
    }
    // ".//page/zones/NAME"
    QList<qsizetype> zones(QStringView name) const
    {
        // A page may sit at any depth, hence the scan over all elements; from there each step
        // takes direct children only.
        QList<qsizetype> pages;
        for (qsizetype index = 0; index < qsizetype(m_elements.size()); ++index) {
            if (at(index).name == u"page")
                pages.append(index);
        }
        return children(children(pages, u"zones"), name);
    }

private:
    std::vector<Element> m_elements;
};

// Decimal integer at the start of the text (after blanks, with a sign); 0 when there is none.
qint64 integerAttribute(const Element &element, const QString &name)
{
    const QStringView text = element.attributes.value(name).trimmed();
    qsizetype end = 0;
    if (end < text.size() && (text[end] == u'-' || text[end] == u'+'))
        ++end;
    // Stops at the first non-digit, so "-40px" gives -40, and after 19 characters, sign included.
    // A number still too large for 64 bits converts to 0.
    while (end < text.size() && text[end].isDigit() && end < 19)
        ++end;
    return text.left(end).toLongLong();
}

std::optional<bool> booleanAttribute(const Element &element, const QString &name)
{
    // A missing attribute must stay distinct from a false one, because a word without it takes the
    // line's value. Otherwise only the first character counts: "true" and "1" are true, "0", "no"
    // and an empty value are false.
    if (!element.attributes.hasAttribute(name))
        return std::nullopt;
    const QStringView text = element.attributes.value(name).trimmed();
    return !text.isEmpty() && (u"YyTt123456789"_s.contains(text.front()));
}

QRectF rectOf(const Element &element, double height)
{
    // The attributes count twentieths, downwards from the top. With height 792, l=1440, t=1440,
    // r=2880 and b=1680 give x 72, y 708, width 72 and height 12.
    const double top = integerAttribute(element, u"t"_s), left = integerAttribute(element, u"l"_s);
    const double bottom = integerAttribute(element, u"b"_s), right = integerAttribute(element, u"r"_s);
    return QRectF(left / 20, height - bottom / 20, (right - left) / 20, (bottom - top) / 20);
}

const QPaintDevice &pointDevice()
{
    // 72 dots per inch, so that fonts measure in points.
    static const QImage device = [] {
        QImage image(1, 1, QImage::Format_Mono);
        // 72 / 0.0254 is 2834.6, rounded to 2835.
        image.setDotsPerMeterX(2835);
        image.setDotsPerMeterY(2835);
        return image;
    }();
    return device;
}

QFontMetricsF metrics(const QFont &font)
{
    return QFontMetricsF(font, &pointDevice());
}

bool isLineEnd(QChar c)
{
    return c == u'\n' || c == u'\r' || c == QChar(0x85) || c == QChar(0x2028) || c == QChar(0x2029);
}

QString wordText(const QString &text)
{
    QString trimmed = text.trimmed();
    // Line ends inside a word vanish without leaving a blank: "foo" and "bar" on two lines become
    // "foobar".
    trimmed.removeIf(isLineEnd);
    return trimmed;
}

class LineBuilder
{
public:
    LineBuilder(const Tree &tree, const Element &line, double height)
    {
        m_lineBold = booleanAttribute(line, u"bold"_s).value_or(false);
        m_lineItalic = booleanAttribute(line, u"italic"_s).value_or(false);
        m_line.pointSize = float(integerAttribute(line, u"fontSize"_s)) / 96;
        m_style = {m_lineBold, m_lineItalic, {}};
        m_line.rect = rectOf(line, height);
        const double baseline = height - double(integerAttribute(line, u"baseLine"_s)) / 20;
        const QFont lineFont = OcrZoneReader::helvetica(m_lineBold, m_lineItalic, m_line.pointSize);
        // With y growing upwards, moveTop sets the lower edge, which lies one descent below the
        // baseline. The size is replaced once the text is complete.
        m_line.rect.moveTop(baseline - metrics(lineFont).descent());
        const QList<qsizetype> &children = line.children;
        for (qsizetype k = 0; k < children.size(); ++k)
            addChild(tree.at(children[k]), k == children.size() - 1, height);
        // Text and styles hold one entry per character and must shrink together, since
        // measuredWidth indexes styles by text position.
        while (m_line.text.endsWith(u' ')) {
            m_line.text.chop(1);
            m_line.styles.removeLast();
        }
        m_line.rect.setSize(QSizeF(OcrZoneReader::measuredWidth(m_line), measuredHeight()));
    }

    OcrTextLine result() const { return m_line; }

private:
    void addChild(const Element &child, bool last, double height)
    {
        const bool word = child.name == u"wd", space = child.name == u"space";
        const double spaceWidth = space ? double(integerAttribute(child, u"width"_s)) / 20 : 0;
        if (word) {
            const std::optional<bool> bold = booleanAttribute(child, u"bold"_s);
            const std::optional<bool> italic = booleanAttribute(child, u"italic"_s);
            // An explicit attribute beats the line's. In a bold line, bold="0" with italic="1"
            // gives italic only, while bold="0" alone falls back to the line's bold below.
            const bool wordBold = (m_lineBold && !bold) || bold.value_or(false);
            const bool wordItalic = (m_lineItalic && !italic) || italic.value_or(false);
            // Neither: the line's own font, whatever its style.
            m_style = wordBold || wordItalic ? OcrCharacterStyle{wordBold, wordItalic, {}}
                                             : OcrCharacterStyle{m_lineBold, m_lineItalic, {}};
            const QRectF wordRect = rectOf(child, height);
            m_target = wordRect.x() + wordRect.width() - m_line.rect.x();
            append(wordText(child.text));
        } else if (space && last) {
            m_line.rect.setWidth(m_line.rect.width() - spaceWidth);
        }
        const qsizetype length = m_line.text.size();
        // Characters from m_mark on are new since the last child: a pending space and this word.
        // They share the gap equally: target 60, measured 54 and three new characters give each a
        // kerning of 2. An empty word with no pending space adds nothing, and the test then
        // prevents a division by zero.
        if (m_mark < length) {
            const double measured = OcrZoneReader::measuredWidth(m_line);
            // Only the whole parts are compared: 60.1 against 60.9 is left alone, 59.9 against
            // 60.1 is adjusted.
            if (qint64(m_target) != qint64(measured)) {
                const float kerning = float((m_target - measured) / double(length - m_mark));
                for (qsizetype i = m_mark; i < length; ++i)
                    m_line.styles[i].kerning = kerning;
            }
        }
        m_mark = length;
        // Appended after the mark has moved, so the space is fitted together with the next child.
        // It keeps the style of the word before it.
        if (space && !last) {
            m_target += spaceWidth;
            append(u" "_s);
        }
    }

    void append(const QString &text)
    {
        m_line.text += text;
        for (qsizetype i = 0; i < text.size(); ++i)
            m_line.styles.append(m_style);
    }

    double measuredHeight() const
    {
        // Index -1 has no style, so the plain font sets the least height, even for a line without
        // text.
        double height = metrics(m_line.fontAt(-1)).height();
        for (qsizetype i = 0; i < m_line.text.size(); ++i)
            height = std::max(height, metrics(m_line.fontAt(i)).height());
        return height;
    }

    OcrTextLine m_line;
    bool m_lineBold = false;
    bool m_lineItalic = false;
    OcrCharacterStyle m_style;
    qsizetype m_mark = 0;
    double m_target = 0;
};

} // namespace

QFont OcrTextLine::fontAt(qsizetype index) const
{
    const OcrCharacterStyle style = index >= 0 && index < styles.size() ? styles[index] : OcrCharacterStyle{};
    return OcrZoneReader::helvetica(style.bold, style.italic, pointSize);
}

// Codes 2 and 4 swap width and height, so that rectOf flips against the height of the turned page.
OcrZoneReader::OcrZoneReader(QSizeF bitmapSize, qint64 rotationCode)
    : m_bitmapSize(rotationCode == 2 || rotationCode == 4 ? bitmapSize.transposed() : bitmapSize)
{
}

QFont OcrZoneReader::helvetica(bool bold, bool italic, float pointSize)
{
    QFont font(u"Helvetica"_s);
    font.setBold(bold);
    font.setItalic(italic);
    // Qt does not accept a point size of zero or less, hence the 1.
    font.setPointSizeF(pointSize > 0 ? pointSize : 1);
    font.setKerning(false);
    return font;
}

double OcrZoneReader::measuredWidth(const OcrTextLine &line)
{
    double width = 0;
    qsizetype start = 0;
    // Runs of one style measure together, as the text is drawn.
    for (qsizetype i = 1; i <= line.text.size(); ++i) {
        // The bound is tested first because styles has no entry at text.size(); that last step
        // closes the final run.
        if (i < line.text.size() && line.styles[i].bold == line.styles[start].bold
            && line.styles[i].italic == line.styles[start].italic)
            continue;
        width += metrics(line.fontAt(start)).horizontalAdvance(line.text.mid(start, i - start));
        start = i;
    }
    for (const OcrCharacterStyle &style : line.styles)
        width += style.kerning.value_or(0);
    return width;
}

QList<OcrTextLine> OcrZoneReader::collectStringsAndRects(const QByteArray &xml) const
{
    std::optional<std::vector<Element>> elements = parse(xml);
    if (!elements)
        return {};
    const Tree tree(std::move(*elements));
    QList<qsizetype> tableLines = tree.children(tree.children(tree.zones(u"tableZone"), u"cellZone"), u"ln");
    const QList<qsizetype> textZones = tree.zones(u"textZone");
    QList<OcrTextLine> lines;
    // Table lines join the first pass, after the first text zone's own: zones A and B with table
    // lines T give A, T, B. The exchange empties tableLines, which ends the loop when there are no
    // text zones.
    for (qsizetype zone = 0; zone < textZones.size() || !tableLines.isEmpty(); ++zone) {
        QList<qsizetype> zoneLines = zone < textZones.size() ? tree.children(textZones[zone], u"ln") : QList<qsizetype>();
        zoneLines.append(std::exchange(tableLines, {}));
        for (const qsizetype line : zoneLines)
            lines.append(LineBuilder(tree, tree.at(line), m_bitmapSize.height()).result());
    }
    return lines;
}

QList<OcrFormField> OcrZoneReader::collectFormFields(const QByteArray &xml) const
{
    std::optional<std::vector<Element>> elements = parse(xml);
    if (!elements)
        return {};
    const Tree tree(std::move(*elements));
    const QList<qsizetype> formZones = tree.children(tree.zones(u"zone"), u"formZone");
    QList<qsizetype> zones = formZones;
    for (const qsizetype formZone : formZones) {
        const QList<qsizetype> tables = tree.children(formZone, u"tableZone");
        zones.append(tree.children(tables, u"cellZone"));
        zones.append(tables);
    }
    // Groups are read one level deep: a group inside a group is not.
    const QList<qsizetype> holders = zones + tree.children(zones, u"formGroup");
    QList<OcrFormField> fields;
    // All check boxes come before all input lines, whatever their order in the XML.
    for (const qsizetype box : tree.children(holders, u"checkBox"))
        fields.append({OcrFormField::Type::checkBox, rectOf(tree.at(box), m_bitmapSize.height())});
    for (const qsizetype line : tree.children(holders, u"inputLine"))
        fields.append({OcrFormField::Type::inputLine, rectOf(tree.at(line), m_bitmapSize.height())});
    return fields;
}
