/*
 * Turns a QTextDocument into RTF bytes and back. Writing walks blocks and fragments once, building
 * the body while Tables collects the fonts and colours it meets, then puts the header with those
 * tables in front. Reading moves a byte position over the data: braces push and pop a CharState,
 * control words change it, and its target sends characters to the body, the font table or the
 * colour table. Body text gathers in m_pending until the format changes, a paragraph ends or its
 * group closes, and then enters the document as one run.
 */
#include "model/richtext/RZRichTextCodec.h"

#include <QColor>
#include <QHash>
#include <QList>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <cmath>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

// ---------------------------------------------------------------- writing

QByteArray alignmentWord(Qt::Alignment alignment)
{
    if (alignment & Qt::AlignHCenter)
        return "\\qc";
    if (alignment & Qt::AlignRight)
        return "\\qr";
    if (alignment & Qt::AlignJustify)
        return "\\qj";
    return "\\ql";
}

void appendEscaped(QByteArray &out, const QString &text)
{
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u == '\\' || u == '{' || u == '}') {
            out += '\\';
            out += char(u);
        } else if (u == '\t') {
            out += "\\tab ";
        } else if (u == QChar::LineSeparator) {
            out += "\\line ";
        } else if (u >= 0x20 && u < 0x80) {
            out += char(u);
        } else if (u >= 0x20) {
            // \uN takes a signed 16-bit number; surrogate pairs go as two.
            out += "\\u" + QByteArray::number(qint16(u)) + ' ';
        }
    }
}

// A font table entry ends at ';', so a name's own ';' goes as a hex escape.
void appendFontName(QByteArray &out, const QString &name)
{
    // "A;B" becomes A\'3bB; here. Reader::symbol adds the escaped byte straight to the name, so it
    // is not taken for the end of the entry.
    const QStringList parts = name.split(u';');
    for (qsizetype i = 0; i < parts.size(); ++i) {
        if (i > 0)
            out += "\\'3b";
        appendEscaped(out, parts.at(i));
    }
    out += ';';
}

// Fonts and colours in order of first use. Their positions go into the body at once, so entries
// are appended and must not be reordered or removed.
struct Tables
{
    QStringList fonts;
    QList<QRgb> colours;

    int font(const QString &family)
    {
        if (!fonts.contains(family))
            fonts.append(family);
        return int(fonts.indexOf(family));
    }
    // Colour indexes count from 1: 0 is the reader's default (black).
    int colour(const QColor &colour)
    {
        // rgb() leaves out the alpha, so a colour and its translucent variant share one entry.
        const QRgb rgb = colour.rgb();
        if (!colours.contains(rgb))
            colours.append(rgb);
        return int(colours.indexOf(rgb)) + 1;
    }
};

// \plain clears what the run before switched on, so bold, italic and underline need no switching
// off. The closing space keeps a run that starts with a digit from being read as the last word's
// parameter.
QByteArray runStart(const QTextCharFormat &format, Tables &tables)
{
    const QFont font = format.font();
    QByteArray out = "\\plain\\f" + QByteArray::number(tables.font(font.family()));
    // A font sized in pixels reports -1 points and is written as 12. \fs counts half points: 10.5
    // becomes 21.
    const double size = font.pointSizeF() > 0 ? font.pointSizeF() : 12.0;
    out += "\\fs" + QByteArray::number(std::lround(size * 2));
    if (format.foreground().style() != Qt::NoBrush)
        out += "\\cf" + QByteArray::number(tables.colour(format.foreground().color()));
    if (font.bold())
        out += "\\b";
    if (font.italic())
        out += "\\i";
    if (font.underline())
        out += "\\ul";
    return out + ' ';
}

// ---------------------------------------------------------------- reading

struct CharState
{
    // No font chosen, as at the start and after \plain. With no table entry of that number,
    // charFormat leaves QFont's default family.
    int font = -1;
    double size = 12;
    int colour = 0;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    Qt::Alignment alignment = Qt::AlignLeft;
    int unicodeSkip = 1;
    // What the group's text goes to.
    enum class Target { Text, FontTable, ColourTable, Skip } target = Target::Text;
};

// Good for one run(), which hands the document away. What a group sets in m_state ends with the
// group; the font and colour tables live outside it because their entries must outlast the group
// that defines them.
class Reader
{
public:
    explicit Reader(const QByteArray &data) : m_data(data), m_document(std::make_unique<QTextDocument>()),
                                              m_cursor(m_document.get()) { }

    std::unique_ptr<QTextDocument> run()
    {
        if (!m_data.startsWith("{\\rtf"))
            return nullptr;
        m_document->setUndoRedoEnabled(false);
        m_cursor.beginEditBlock();
        bool first = true;
        // Reaching kMaxRuns ends the loop and the text read so far is returned, whereas too deep a
        // nesting gives no document. Data that breaks off inside a group still yields its text
        // through the final flush.
        while (m_at < m_data.size() && m_runs < RZRichTextCodec::kMaxRuns) {
            const char c = m_data.at(m_at);
            if (c == '{') {
                ++m_at;
                if (m_stack.size() >= RZRichTextCodec::kMaxGroupDepth)
                    return nullptr;
                // The state is pushed but not reset: an inner group starts with its parent's
                // formatting and target, so groups inside a skipped one are skipped too.
                m_stack.append(m_state);
                m_groupStart = true;
                first = false;
                continue;
            }
            if (c == '}') {
                ++m_at;
                if (m_stack.isEmpty())
                    break;
                // Must run while m_state is still the group's; after takeLast the pending text
                // would get the outer group's alignment.
                finishGroup();
                if (m_stack.isEmpty())
                    break;
                m_state = m_stack.takeLast();
                continue;
            }
            if (first)
                return nullptr;
            if (c == '\\')
                controlWord();
            else {
                ++m_at;
                // Line breaks in the source only lay out the RTF; paragraphs come from \par.
                if (c != '\r' && c != '\n')
                    character(QChar::fromLatin1(c));
            }
            m_groupStart = false;
        }
        flush();
        m_cursor.endEditBlock();
        m_document->setUndoRedoEnabled(true);
        // A member is not moved by a plain return, hence the explicit move.
        return std::move(m_document);
    }

private:
    // Takes a word, its number and the one space that may end it: "\fs24 Hi" gives fs, 24 and the
    // text Hi, while a second space would be text. A non-letter after the backslash is a
    // one-character symbol.
    void controlWord()
    {
        ++m_at;
        if (m_at >= m_data.size())
            return;
        const char c = m_data.at(m_at);
        if (!std::isalpha(uchar(c))) {
            ++m_at;
            symbol(c);
            return;
        }
        const qsizetype start = m_at;
        while (m_at < m_data.size() && std::isalpha(uchar(m_data.at(m_at))) && m_at - start < 32)
            ++m_at;
        const QByteArray word = m_data.mid(start, m_at - start);
        std::optional<int> parameter;
        const qsizetype numberStart = m_at;
        if (m_at < m_data.size() && m_data.at(m_at) == '-')
            ++m_at;
        while (m_at < m_data.size() && std::isdigit(uchar(m_data.at(m_at))))
            ++m_at;
        if (m_at > numberStart) {
            // Absurd numbers saturate; the control word still ends where its digits do.
            const qlonglong number = m_data.mid(numberStart, std::min<qsizetype>(m_at - numberStart, 11)).toLongLong();
            // At most eleven characters were taken, which fit a qlonglong: 99999999999 becomes
            // 2147483647.
            parameter = int(std::clamp<qlonglong>(number, -2147483647, 2147483647));
        }
        if (m_at < m_data.size() && m_data.at(m_at) == ' ')
            ++m_at;
        apply(word, parameter);
    }

    // m_at already stands behind c. '\*' at the start of a group skips that group, and a backslash
    // before a line break ends the paragraph as \par does.
    void symbol(char c)
    {
        if (c == '\\' || c == '{' || c == '}')
            character(QChar::fromLatin1(c));
        else if (c == '~')
            character(QChar::Nbsp);
        else if (c == '*' && m_groupStart)
            m_state.target = CharState::Target::Skip;
        else if (c == '\'' && m_at + 2 <= m_data.size()) {
            // \'93 is byte 0x93 and gives U+201C. Two characters that are not hex digits are
            // passed over without adding text.
            bool ok = false;
            const int byte = m_data.mid(m_at, 2).toInt(&ok, 16);
            m_at += 2;
            if (ok && m_state.target == CharState::Target::FontTable)
                m_fontName += windows1252(uchar(byte));
            else if (ok)
                character(windows1252(uchar(byte)));
        } else if (c == '\n' || c == '\r')
            paragraph();
    }

    static QChar windows1252(uchar byte)
    {
        // Bytes 0x80 to 0x9F are where the code page differs from Latin-1; elsewhere the byte is
        // the code point. Bytes without a character give U+FFFD.
        static const char16_t high[32] = {0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                          0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD,
                                          0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                          0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178};
        return byte >= 0x80 && byte < 0xA0 ? QChar(high[byte - 0x80]) : QChar(byte);
    }

    // \\uN takes a signed 16-bit number.
    static QChar unicodeCharacter(int parameter) { return QChar(char16_t(quint16(qint16(parameter)))); }

    // The order of the tests matters: table words come first, then the check for a target other
    // than Text keeps body words from acting inside a table. Unknown words do nothing.
    void apply(const QByteArray &word, std::optional<int> parameter)
    {
        // A field's instruction is skipped; its result is the text the writer showed, and stays.
        static const QList<QByteArray> skipped{"pict", "object", "fldinst", "info",
                                               "stylesheet", "header", "footer", "footnote", "listtable",
                                               "listoverridetable", "xe", "tc", "themedata", "datastore",
                                               "latentstyles", "generator", "shp", "nonshppict", "bkmkstart"};
        // A switch without a number means on: \b gives 1, \b0 gives 0.
        const int value = parameter.value_or(1);
        if (m_state.target == CharState::Target::Skip)
            return;
        if (m_groupStart && skipped.contains(word)) {
            m_state.target = CharState::Target::Skip;
        } else if (word == "fonttbl") {
            m_state.target = CharState::Target::FontTable;
        } else if (word == "colortbl") {
            m_state.target = CharState::Target::ColourTable;
            m_colourText = QColor(Qt::black);
        } else if (m_state.target == CharState::Target::FontTable && word == "f") {
            // In the font table \f numbers the entry being defined; in body text the same word
            // selects it.
            m_fontNumber = value;
        } else if (m_state.target == CharState::Target::FontTable && word == "u" && parameter) {
            m_fontName += unicodeCharacter(*parameter);
        } else if (m_state.target == CharState::Target::ColourTable) {
            colourComponent(word, value);
        } else if (m_state.target != CharState::Target::Text) {
            return;
        } else if (word == "par") {
            paragraph();
        } else if (word == "line") {
            character(QChar::LineSeparator);
        } else if (word == "tab") {
            character(u'\t');
        } else if (word == "u" && parameter) {
            character(unicodeCharacter(*parameter));
            m_skipFallback = m_state.unicodeSkip;
        } else if (word == "uc") {
            m_state.unicodeSkip = std::clamp(value, 0, 8);
        } else if (word == "plain") {
            // \plain resets character formatting, while alignment belongs to the paragraph and the
            // fallback count to the group.
            const CharState kept = m_state;
            m_state = CharState();
            m_state.alignment = kept.alignment;
            m_state.unicodeSkip = kept.unicodeSkip;
        } else if (word == "pard") {
            m_state.alignment = Qt::AlignLeft;
        } else if (word == "ql" || word == "qc" || word == "qr" || word == "qj") {
            m_state.alignment = word == "qc" ? Qt::AlignHCenter : word == "qr" ? Qt::AlignRight
                                : word == "qj"                  ? Qt::AlignJustify
                                                                : Qt::AlignLeft;
            // Applied at once, so a paragraph without text gets its alignment too.
            m_cursor.mergeBlockFormat(blockFormat());
        } else if (word == "f") {
            m_state.font = value;
        } else if (word == "fs") {
            // Half points: 21 gives 10.5. Zero, negative sizes and those above 3200 (1600 points)
            // become 12.
            m_state.size = value > 0 && value <= 3200 ? value / 2.0 : 12.0;
        } else if (word == "cf") {
            m_state.colour = value;
        } else if (word == "b") {
            m_state.bold = value != 0;
        } else if (word == "i") {
            m_state.italic = value != 0;
        } else if (word == "ul") {
            m_state.underline = value != 0;
        } else if (word == "ulnone") {
            m_state.underline = false;
        }
    }

    void colourComponent(const QByteArray &word, int value)
    {
        const int v = std::clamp(value, 0, 255);
        if (word == "red")
            m_colourText.setRed(v);
        else if (word == "green")
            m_colourText.setGreen(v);
        else if (word == "blue")
            m_colourText.setBlue(v);
    }

    void character(QChar c)
    {
        // The characters after \uN stand in for it in readers without Unicode.
        if (m_skipFallback > 0 && m_state.target == CharState::Target::Text) {
            --m_skipFallback;
            return;
        }
        switch (m_state.target) {
        case CharState::Target::Skip:
            return;
        case CharState::Target::FontTable:
            if (c == u';') {
                // A number defined twice keeps the later name.
                m_fonts.insert(m_fontNumber, m_fontName.trimmed());
                m_fontName.clear();
            } else {
                m_fontName += c;
            }
            return;
        case CharState::Target::ColourTable:
            if (c == u';') {
                // A ';' closes an entry even if no component was given: "\colortbl;\red255;" puts
                // black at 0 and red at 1, which \cf1 selects.
                m_colours.append(m_colourText);
                m_colourText = QColor(Qt::black);
            }
            return;
        case CharState::Target::Text:
            break;
        }
        const QTextCharFormat format = charFormat();
        if (format != m_pendingFormat)
            flush();
        m_pendingFormat = format;
        m_pending += c;
    }

    void paragraph()
    {
        if (m_state.target != CharState::Target::Text)
            return;
        // The pending text belongs to the paragraph being closed, so it goes in before the new
        // block, which starts with the same alignment.
        flush();
        m_cursor.mergeBlockFormat(blockFormat());
        m_cursor.insertBlock(blockFormat(), charFormat());
    }

    void flush()
    {
        if (m_pending.isEmpty() || m_runs >= RZRichTextCodec::kMaxRuns)
            return;
        // The run uses m_pendingFormat and not charFormat(), since m_state may already hold the
        // next run's formatting.
        m_cursor.mergeBlockFormat(blockFormat());
        m_cursor.insertText(m_pending, m_pendingFormat);
        m_pending.clear();
        ++m_runs;
    }

    void finishGroup()
    {
        // A group's own text belongs to its group: flush before its state goes.
        if (m_state.target == CharState::Target::Text)
            flush();
        // Keeps a last font name whose closing ';' is missing.
        if (m_state.target == CharState::Target::FontTable && !m_fontName.trimmed().isEmpty()) {
            m_fonts.insert(m_fontNumber, m_fontName.trimmed());
            m_fontName.clear();
        }
    }

    QTextBlockFormat blockFormat() const
    {
        QTextBlockFormat format;
        format.setAlignment(m_state.alignment);
        return format;
    }

    QTextCharFormat charFormat() const
    {
        QTextCharFormat format;
        QFont font;
        // Numbers are looked up as the text arrives, so a table has to come before the text that
        // uses it.
        if (m_fonts.contains(m_state.font))
            font.setFamily(m_fonts.value(m_state.font));
        font.setPointSizeF(m_state.size);
        font.setBold(m_state.bold);
        font.setItalic(m_state.italic);
        font.setUnderline(m_state.underline);
        format.setFont(font);
        // Index 0 or one past the table sets no foreground, leaving the text in the default
        // colour.
        if (m_state.colour > 0 && m_state.colour < m_colours.size())
            format.setForeground(m_colours.at(m_state.colour));
        return format;
    }

    // Held by reference: the bytes must outlive the Reader.
    const QByteArray &m_data;
    qsizetype m_at = 0;
    // Must stay declared before m_cursor, which is initialised from it.
    std::unique_ptr<QTextDocument> m_document;
    QTextCursor m_cursor;
    CharState m_state;
    QList<CharState> m_stack;
    bool m_groupStart = false;
    int m_skipFallback = 0;
    qsizetype m_runs = 0;
    QString m_pending;
    QTextCharFormat m_pendingFormat;
    QHash<int, QString> m_fonts;
    int m_fontNumber = 0;
    QString m_fontName;
    // Index 0 of the colour table is the default colour (usually an empty entry).
    QList<QColor> m_colours;
    QColor m_colourText = QColor(Qt::black);
};

} // namespace

// The body is built first because the tables are complete only after the last run.
QByteArray RZRichTextCodec::write(const QTextDocument &document)
{
    Tables tables;
    QByteArray body;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        body += "\\pard" + alignmentWord(block.blockFormat().alignment()) + ' ';
        for (auto fragment = block.begin(); !fragment.atEnd(); ++fragment) {
            const QTextFragment piece = fragment.fragment();
            body += runStart(piece.charFormat(), tables);
            appendEscaped(body, piece.text());
        }
        // \par separates paragraphs; one after the last would read back as an extra empty
        // paragraph.
        if (block.next().isValid())
            body += "\\par\n";
    }
    QByteArray out = "{\\rtf1\\ansi\\ansicpg1252\\uc0\\deff0{\\fonttbl";
    for (qsizetype i = 0; i < tables.fonts.size(); ++i) {
        out += "\\f" + QByteArray::number(i) + "\\fnil ";
        appendFontName(out, tables.fonts.at(i));
    }
    // The lone ';' is the empty entry 0, so the numbers from Tables::colour start at 1.
    out += "}\n{\\colortbl;";
    for (const QRgb rgb : std::as_const(tables.colours))
        out += "\\red" + QByteArray::number(qRed(rgb)) + "\\green" + QByteArray::number(qGreen(rgb)) + "\\blue"
            + QByteArray::number(qBlue(rgb)) + ';';
    return out + "}\n" + body + "}";
}

std::unique_ptr<QTextDocument> RZRichTextCodec::read(const QByteArray &data)
{
    if (data.size() > kMaxBytes)
        return nullptr;
    return Reader(data).run();
}
