#include "content/InlineImageStream.h"

#include "objects/Lexer.h"
#include <QBPDFKit/objects/QBPDFObjectName.h>
#include <QBPDFKit/objects/QBPDFObjectStream.h>
#include <QBPDFKit/support/QBPDFException.h>

#include <QHash>

using namespace Qt::StringLiterals;

namespace qbpdf {

namespace {

// The abbreviated keys of inline images, each with the key it stands for.
const QHash<QString, QString> &spelledOutKeys()
{
    static const QHash<QString, QString> full{
        {u"BPC"_s, u"BitsPerComponent"_s}, {u"CS"_s, u"ColorSpace"_s}, {u"D"_s, u"Decode"_s},
        {u"DP"_s, u"DecodeParms"_s},       {u"F"_s, u"Filter"_s},       {u"H"_s, u"Height"_s},
        {u"IM"_s, u"ImageMask"_s},         {u"I"_s, u"Interpolate"_s},  {u"W"_s, u"Width"_s},
        {u"L"_s, u"Length"_s},
    };
    return full;
}

QString spelledOutKey(const QString &key)
{
    return spelledOutKeys().value(key, key);
}

} // namespace

QString abbreviatedInlineImageKey(const QString &key)
{
    static const QHash<QString, QString> abbreviated = [] {
        QHash<QString, QString> keys;
        for (auto it = spelledOutKeys().cbegin(); it != spelledOutKeys().cend(); ++it)
            keys.insert(it.value(), it.key());
        return keys;
    }();
    return abbreviated.value(key, key);
}

std::shared_ptr<QBPDFObjectStream> inlineImageStream(const std::shared_ptr<IndirectObjectHolder> &document,
                                                     const QBPDFSharedBytes &content,
                                                     const ContentTokenizer::InlineImage &image)
{
    // The entries are read from a copy of their own bytes, so that no value reads past "ID".
    const auto entryBytes = std::make_shared<const QByteArray>(
        content->sliced(image.dictionaryStart, image.dictionaryEnd - image.dictionaryStart));
    ContentTokenizer tokenizer(*entryBytes);
    QBPDFDictionaryMap entries{{u"Type"_s, QBPDFMakeName(u"XObject"_s)}, {u"Subtype"_s, QBPDFMakeName(u"Image"_s)}};
    while (const auto key = tokenizer.next()) {
        const auto name = entryBytes->at(key->start) == '/' ? QBPDFObjectName::nameAtOffset(*entryBytes, key->start) : nullptr;
        const auto value = tokenizer.next();
        if (!name || !value)
            continue;
        try {
            if (QBPDFObjectPtr object = Lexer::objectAtOffset(document, entryBytes, quint64(value->start), QBPDFParseOptionInline))
                entries.insert(spelledOutKey(name->stringValue()), object);
        } catch (const FolvexParseFailure &) {
            // A value that cannot be read leaves its entry out: the image is still written back
            // as it stood.
        }
    }
    const QByteArray data = content->sliced(image.dataStart, image.dataEnd - image.dataStart);
    return QBPDFMakeStream(entries, data, {0, quint64(data.size())});
}

} // namespace qbpdf
