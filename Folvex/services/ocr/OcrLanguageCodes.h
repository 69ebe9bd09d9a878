#pragma once

#include <QStringList>
#include <QStringView>
#include <QVariant>
#include <array>
#include <optional>

// The OCR languages Folvex offers: the name key, the number the helper is sent, the interface
// language that turns it on by default and the Tesseract code of its traineddata. Shared by the
// application and the helper program.
struct OcrLanguageCode
{
    const char16_t *nameKey;
    int languageEnum;
    const char16_t *interfaceCode;
    const char *tesseractCode;
};

inline constexpr std::array<OcrLanguageCode, 15> ocrLanguageCodes{{
    {u"English", 0, u"en", "eng"},
    {u"German", 1, u"de", "deu"},
    {u"French", 2, u"fr", "fra"},
    {u"Spanish", 10, u"es", "spa"},
    {u"Italian", 13, u"it", "ita"},
    {u"Dutch", 3, u"nl", "nld"},
    {u"Norwegian", 4, u"nn", "nor"},
    {u"Swedish", 5, u"sv", "swe"},
    {u"Finnish", 6, u"fi", "fin"},
    {u"Danish", 7, u"da", "dan"},
    {u"Portuguese", 9, u"pt", "por"},
    {u"Catalan", 11, u"ca", "cat"},
    {u"Welsh", 113, u"cy", "cym"},
    {u"Russian", 36, u"ru", "rus"},
    {u"Polish", 16, u"pl", "pol"},
}};

inline std::optional<OcrLanguageCode> ocrLanguageForEnum(int languageEnum)
{
    for (const OcrLanguageCode &code : ocrLanguageCodes) {
        if (code.languageEnum == languageEnum)
            return code;
    }
    return std::nullopt;
}

// The Tesseract codes of the enabled entries of a language list ("languageEnum",
// "languageEnabled") that the table knows, in list order.
inline QStringList ocrTesseractCodes(const QVariantList &languages)
{
    QStringList codes;
    for (const QVariant &value : languages) {
        const QVariantMap entry = value.toMap();
        const std::optional<OcrLanguageCode> code = ocrLanguageForEnum(entry.value(QStringLiteral("languageEnum"), -1).toInt());
        if (code && entry.value(QStringLiteral("languageEnabled")).toBool())
            codes.append(QString::fromLatin1(code->tesseractCode));
    }
    return codes;
}
