/*
 * Turns word-processor and text files into PDF by choosing a route from their MIME type. Office
 * formats go to LibreOffice through OfficeDocumentConverter, while RTF, HTML, Markdown and plain
 * text become a QTextDocument that TextDocumentPrinter prints. One table of types drives both the
 * checks on what can be imported and the choice of route, so a new type needs an entry there and,
 * if its format is new, a branch in makePDFDataFromWordDocumentData.
 */
#include "model/import/WordDocumentImport.h"

#include "model/import/FileContentType.h"
#include "model/import/InertTextDocument.h"
#include "model/import/OfficeDocumentConverter.h"
#include "model/import/TextDocumentPrinter.h"
#include "model/richtext/RZRichTextCodec.h"

#include <QFile>
#include <QHash>
#include <QMarginsF>
#include <QMimeDatabase>
#include <QRegularExpression>
#include <QTextDocument>
#include <QStringDecoder>

#include <optional>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

enum class TextFormat { html, markdown, plain, rtf, office };

// Exact types, aliases resolved: a type that only inherits one of these (SVG is XML, and XML
// is text) is not a word-processor document.
const QHash<QString, TextFormat> &textFormats()
{
    // The office entries only choose the route; which office format it is gets decided later from
    // the content.
    static const QHash<QString, TextFormat> formats = {
        {u"text/html"_s, TextFormat::html},
        {u"application/xhtml+xml"_s, TextFormat::html},
        {u"text/markdown"_s, TextFormat::markdown},
        {u"text/plain"_s, TextFormat::plain},
        {OfficeDocumentConverter::wordType, TextFormat::office},
        {OfficeDocumentConverter::wordOpenXMLType, TextFormat::office},
        {u"application/vnd.ms-word.document.macroenabled.12"_s, TextFormat::office},
        {OfficeDocumentConverter::openDocumentTextType, TextFormat::office},
        {u"application/rtf"_s, TextFormat::rtf},
    };
    return formats;
}

std::optional<TextFormat> textFormat(const QString &mimeType)
{
    const auto &formats = textFormats();
    // The database turns an alias into its main name. An unknown type has an empty name, which is
    // not in the table.
    const auto found = formats.constFind(QMimeDatabase().mimeTypeForName(mimeType).name());
    return found == formats.cend() ? std::nullopt : std::optional(*found);
}

// The text in the encoding that its byte-order mark or HTML meta tag names, else UTF-8, else
// Latin-1 when the bytes are not UTF-8.
QString decodedText(const QByteArray &data, TextFormat format)
{
    const auto named = format == TextFormat::html ? QStringConverter::encodingForHtml(data)
                                                  : QStringConverter::encodingForData(data);
    // The decoder keeps an error state, which is read only after the whole text has been decoded.
    QStringDecoder decoder(named.value_or(QStringConverter::Utf8));
    const QString text = decoder.decode(data);
    // Latin-1 has a character for each byte value, so this fallback cannot fail, whichever
    // encoding was tried before.
    return decoder.hasError() ? QString::fromLatin1(data) : text;
}

// The paper and margins an RTF document names (\paperw, \paperh, \margl, \margr, \margt,
// \margb, in twentieths of a point); the defaults for what it does not name or names beyond
// reason.
std::pair<QSizeF, QMarginsF> rtfPageLayout(const QByteArray &data)
{
    constexpr double twipsPerPoint = 20;
    constexpr double largestPoints = 14400; // 200 inches
    // Latin-1 keeps one character per byte, so the control words can be searched as plain text.
    // The cut bounds the work on large input.
    const QString text = QString::fromLatin1(data.left(RZRichTextCodec::kMaxBytes));
    const auto points = [&text](const char *word, double fallback, double smallest) {
        // The first match in the text counts. "\paperw12240" gives 12240 / 20 = 612 points; a
        // negative number does not match and leaves the fallback.
        const QRegularExpression pattern(u"\\\\%1(\\d{1,7})(?![a-z])"_s.arg(QLatin1StringView(word)));
        const auto match = pattern.match(text);
        const double value = match.hasMatch() ? match.captured(1).toDouble() / twipsPerPoint : fallback;
        return value >= smallest && value <= largestPoints ? value : fallback;
    };
    const QSizeF standard = TextDocumentPrinter::defaultPaperSize();
    // Paper under 72 points a side falls back to the standard size, each side on its own; margins
    // below may be 0.
    const QSizeF paper(points("paperw", standard.width(), 72), points("paperh", standard.height(), 72));
    const double margin = WordDocumentImport::defaultMargin;
    // QMarginsF takes left, top, right, bottom, which is not the order in which RTF writers
    // usually name them.
    QMarginsF margins(points("margl", margin, 0), points("margt", margin, 0), points("margr", margin, 0),
                      points("margb", margin, 0));
    // Margins that leave no room for text give way to the defaults.
    if (margins.left() + margins.right() >= paper.width() || margins.top() + margins.bottom() >= paper.height())
        margins = QMarginsF(margin, margin, margin, margin);
    return {paper, margins};
}

// Empty PDF data is the one sign of failed printing that is checked here.
ImportResult printed(QTextDocument &document, const QSizeF &paper, const QMarginsF &margins)
{
    const QByteArray pdfData = TextDocumentPrinter::makePDFData(document, paper, margins);
    return pdfData.isEmpty() ? ImportResult::failure(WordDocumentImport::unreadableDocumentMessage)
                             : ImportResult::success(pdfData);
}

} // namespace

bool WordDocumentImport::isWordDocumentType(const QString &mimeType)
{
    return textFormat(mimeType).has_value();
}

QStringList WordDocumentImport::fileSuffixes()
{
    const QMimeDatabase database;
    QStringList suffixes;
    // Types can share suffixes, and a QHash has no fixed order, so the list is sorted and freed of
    // duplicates below.
    for (auto type = textFormats().keyBegin(); type != textFormats().keyEnd(); ++type)
        suffixes += database.mimeTypeForName(*type).suffixes();
    suffixes.sort();
    suffixes.removeDuplicates();
    return suffixes;
}

bool WordDocumentImport::isWordDocumentFile(const QString &path)
{
    // Looks at the name alone, so the file is not opened and need not exist.
    return isWordDocumentType(QMimeDatabase().mimeTypeForFile(path, QMimeDatabase::MatchExtension).name());
}

ImportResult WordDocumentImport::makePDFDataFromWordDocumentFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return ImportResult::failure(unreadableDocumentMessage);
    // The type is found from the path, the bytes from the file opened above; the data overload
    // then treats both as given.
    return makePDFDataFromWordDocumentData(file.readAll(), FileContentType::of(path));
}

ImportResult WordDocumentImport::makePDFDataFromWordDocumentData(const QByteArray &data, const QString &mimeType)
{
    const std::optional<TextFormat> format = textFormat(mimeType);
    if (!format)
        return ImportResult::failure(unreadableDocumentMessage);
    // Comes before the canLayOutText test because the converter is a separate process and needs no
    // fonts in this one.
    if (*format == TextFormat::office) {
        // The content has the last word: data under an office type that shows none of the known
        // office formats is refused before a converter is started.
        const QString officeType = OfficeDocumentConverter::typeOfContent(data);
        return officeType.isEmpty() ? ImportResult::failure(unreadableDocumentMessage)
                                    : OfficeDocumentConverter::makePDFData(data, officeType);
    }
    // The remaining formats are laid out in this process, which needs a GUI application.
    if (!TextDocumentPrinter::canLayOutText())
        return ImportResult::failure(unreadableDocumentMessage);

    if (*format == TextFormat::rtf) {
        // Our own bounded reader; it loads nothing the text names.
        const auto document = RZRichTextCodec::read(data);
        // The reader gives nothing both for oversized and for malformed data; the size tells which
        // message fits.
        if (!document)
            return ImportResult::failure(data.size() > RZRichTextCodec::kMaxBytes ? rtfTooLargeMessage
                                                                                   : unreadableDocumentMessage);
        // The reader's document does not supply the paper here, so size and margins are taken from
        // the raw data.
        const auto [paper, margins] = rtfPageLayout(data);
        return printed(*document, paper, margins);
    }
    // The setters below can ask for resources while they parse, so the document has to be the
    // inert kind from the start.
    InertTextDocument document;
    const QString text = decodedText(data, *format);
    if (*format == TextFormat::html)
        document.setHtml(text);
    else if (*format == TextFormat::markdown)
        document.setMarkdown(text);
    else
        document.setPlainText(text);
    // These formats get the locale's default paper and equal margins on the four sides.
    return printed(document, TextDocumentPrinter::defaultPaperSize(),
                   QMarginsF(defaultMargin, defaultMargin, defaultMargin, defaultMargin));
}

ImportResult WordDocumentImport::makePDFDataFromWordDocumentData(const QByteArray &data)
{
    // The office test goes first, as it looks for a Word stream or archive entry by name; the MIME
    // database decides only when it finds nothing. An office type found here is worked out once
    // more in the overload, from the same bytes and with the same answer.
    const QString officeType = OfficeDocumentConverter::typeOfContent(data);
    return makePDFDataFromWordDocumentData(data, officeType.isEmpty() ? QMimeDatabase().mimeTypeForData(data).name() : officeType);
}
