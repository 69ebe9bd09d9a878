#include "ToolCommand.h"
#include "ToolDocument.h"

#include <QBPDFKit/document/QBPDFDocument.h>
#include <QBPDFKit/fonts/QBPDFFont.h>
#include <QBPDFKit/objects/QBPDFObjectDictionary.h>
#include <QBPDFKit/page/QBPDFPage.h>
#include <QBPDFKit/syntax/QBPDFUtilities.h>
#include <QBPDFKit/support/QBPDFException.h>

#include <QLoggingCategory>

using namespace Qt::StringLiterals;

namespace {

// A field of the line: the text without blanks, "-" when empty.
QByteArray field(const QString &text)
{
    return text.isEmpty() ? QByteArray("-") : text.toUtf8().replace(' ', '_');
}

QString nameOf(const QBPDFObjectPtr &object)
{
    const QBPDFObjectPtr value = object ? object->resolvedObject() : nullptr;
    return value && value->objectType() == QBPDFObjectTypeName ? QBPDFStringValueOf(value) : QString();
}

// A named encoding or character map by its name; an encoding dictionary is "Custom", an
// embedded character map "Embedded".
QString encodingOf(const std::shared_ptr<QBPDFObjectDictionary> &font)
{
    const QBPDFObjectPtr encoding = font->object(u"Encoding"_s);
    if (!encoding)
        return {};
    switch (encoding->objectType()) {
    case QBPDFObjectTypeName:
        return QBPDFStringValueOf(encoding);
    case QBPDFObjectTypeDictionary:
        return u"Custom"_s;
    case QBPDFObjectTypeStream:
        return u"Embedded"_s;
    default:
        return {};
    }
}

// The engine's font name, or the dictionary's BaseFont when the engine cannot make the font.
QString baseFontOf(const QString &resourceName, const std::shared_ptr<QBPDFObjectDictionary> &font)
{
    try {
        return QBPDFFont::fontWithFontDictionary(font)->fontName();
    } catch (const qbpdf::NamedException &failure) {
        // Reported under the engine's category, as the engine reports a font it cannot make.
        static const QLoggingCategory engineCategory("qbpdfkit");
        qCInfo(engineCategory).noquote() << u"Font \"%1\" is invalid and could not be created: %2"_s.arg(resourceName, failure.reason());
        return nameOf(font->object(u"BaseFont"_s));
    }
}

// One line per font resource of each page: "N RESNAME SUBTYPE BASEFONT ENCODING".
int runFonts(const QStringList &arguments)
{
    ToolArgs::expectPositional(arguments, 1);
    const auto document = openedDocument(arguments.first());
    QByteArray output;
    for (const auto &page : document->pages()) {
        const auto dictionary = page->pageDictionary();
        const QBPDFObjectPtr resources = dictionary ? dictionary->objectFromAncestorsForKey(u"Resources"_s) : nullptr;
        const QBPDFObjectPtr fontDictionary = resources && resources->objectType() == QBPDFObjectTypeDictionary
            ? std::static_pointer_cast<QBPDFObjectDictionary>(resources)->object(u"Font"_s)
            : nullptr;
        if (!fontDictionary || fontDictionary->objectType() != QBPDFObjectTypeDictionary)
            continue;
        const auto entries = fontDictionary->dictionaryValue();
        for (auto entry = entries.cbegin(); entry != entries.cend(); ++entry) {
            const QBPDFObjectPtr value = entry.value()->resolvedObject();
            if (!value || value->objectType() != QBPDFObjectTypeDictionary)
                continue;
            const auto font = std::static_pointer_cast<QBPDFObjectDictionary>(value);
            output += QByteArray::number(page->pageNumber() + 1) + ' ' + field(entry.key()) + ' '
                      + field(nameOf(font->object(u"Subtype"_s))) + ' ' + field(baseFontOf(entry.key(), font)) + ' '
                      + field(encodingOf(font)) + '\n';
        }
    }
    writeStdout(output);
    return 0;
}

const ToolCommand fontsCommand("fonts", "fonts FILE", runFonts);

}
