#include "model/import/WordDocumentImport.h"

#include "model/import/FileContentType.h"
#include "model/import/InertTextDocument.h"
#include "model/import/TextDocumentPrinter.h"

#include <QFile>
#include <QHash>
#include <QMimeDatabase>
#include <QStringDecoder>

#include <optional>

using namespace Qt::StringLiterals;

namespace {

enum class TextFormat { html, markdown, plain, unsupported };

// Exact types, aliases resolved: a type that only inherits one of these (SVG is XML, and XML
// is text) is not a word-processor document.
std::optional<TextFormat> textFormat(const QString &mimeType)
{
    static const QHash<QString, TextFormat> formats = {
        {u"text/html"_s, TextFormat::html},
        {u"application/xhtml+xml"_s, TextFormat::html},
        {u"text/markdown"_s, TextFormat::markdown},
        {u"text/plain"_s, TextFormat::plain},
        {u"application/msword"_s, TextFormat::unsupported},
        {u"application/vnd.openxmlformats-officedocument.wordprocessingml.document"_s, TextFormat::unsupported},
        {u"application/vnd.ms-word.document.macroenabled.12"_s, TextFormat::unsupported},
        {u"application/vnd.oasis.opendocument.text"_s, TextFormat::unsupported},
        {u"application/rtf"_s, TextFormat::unsupported},
    };
    const auto found = formats.constFind(QMimeDatabase().mimeTypeForName(mimeType).name());
    return found == formats.cend() ? std::nullopt : std::optional(*found);
}

// The text in the encoding that its byte-order mark or HTML meta tag names, else UTF-8, else
// Latin-1 when the bytes are not UTF-8.
QString decodedText(const QByteArray &data, TextFormat format)
{
    const auto named = format == TextFormat::html ? QStringConverter::encodingForHtml(data)
                                                  : QStringConverter::encodingForData(data);
    QStringDecoder decoder(named.value_or(QStringConverter::Utf8));
    const QString text = decoder.decode(data);
    return decoder.hasError() ? QString::fromLatin1(data) : text;
}

} // namespace

bool WordDocumentImport::isWordDocumentType(const QString &mimeType)
{
    return textFormat(mimeType).has_value();
}

bool WordDocumentImport::isWordDocumentFile(const QString &path)
{
    return isWordDocumentType(QMimeDatabase().mimeTypeForFile(path, QMimeDatabase::MatchExtension).name());
}

ImportResult WordDocumentImport::makePDFDataFromWordDocumentFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return ImportResult::failure(unreadableDocumentMessage);
    return makePDFDataFromWordDocumentData(file.readAll(), FileContentType::of(path));
}

ImportResult WordDocumentImport::makePDFDataFromWordDocumentData(const QByteArray &data, const QString &mimeType)
{
    const std::optional<TextFormat> format = textFormat(mimeType);
    if (!format)
        return ImportResult::failure(unreadableDocumentMessage);
    if (*format == TextFormat::unsupported)
        return ImportResult::failure(unsupportedFormatMessage.arg(QMimeDatabase().mimeTypeForName(mimeType).comment()));
    if (!TextDocumentPrinter::canLayOutText())
        return ImportResult::failure(unreadableDocumentMessage);

    InertTextDocument document;
    const QString text = decodedText(data, *format);
    if (*format == TextFormat::html)
        document.setHtml(text);
    else if (*format == TextFormat::markdown)
        document.setMarkdown(text);
    else
        document.setPlainText(text);
    const QMarginsF margins(defaultMargin, defaultMargin, defaultMargin, defaultMargin);
    const QByteArray pdfData = TextDocumentPrinter::makePDFData(document, TextDocumentPrinter::defaultPaperSize(), margins);
    return pdfData.isEmpty() ? ImportResult::failure(unreadableDocumentMessage) : ImportResult::success(pdfData);
}

ImportResult WordDocumentImport::makePDFDataFromWordDocumentData(const QByteArray &data)
{
    return makePDFDataFromWordDocumentData(data, QMimeDatabase().mimeTypeForData(data).name());
}
