#include "model/export/DocumentText.h"

#include "model/document/RZPDFDocument.h"
#include "model/page/RZPDFPage.h"
#include "model/richtext/RZRichTextCodec.h"

#include <QBPDFKit/page/QBPDFPage.h>

#include <QTextDocument>

namespace DocumentText {

QString pageText(RZPDFPage &page)
{
    const auto pdfPage = page.pdfPage();
    if (!pdfPage)
        return {};
    pdfPage->prepareForSearch();
    return pdfPage->pageString();
}

QByteArray textData(const QString &text, bool rich)
{
    if (!rich)
        return text.toUtf8();
    QTextDocument document;
    document.setPlainText(text);
    return RZRichTextCodec::write(document);
}

namespace {

QString allText(RZPDFDocument &document)
{
    QString text;
    for (const auto &page : document.pages())
        text += pageText(*page);
    return text;
}

} // namespace

QByteArray plainTextData(RZPDFDocument &document)
{
    return textData(allText(document), false);
}

QByteArray richTextData(RZPDFDocument &document)
{
    return textData(allText(document), true);
}

} // namespace DocumentText
