// The phone-number module: PhoneNumberFinder's matching on libphonenumber, which brings protobuf,
// ICU and Abseil. It is loaded the first time a text is searched for numbers, so a program that
// never does never loads them.
#include "platform/PhoneNumberFinder.h"

#include <phonenumbers/phonenumbermatch.h>
#include <phonenumbers/phonenumbermatcher.h>
#include <phonenumbers/phonenumberutil.h>

#include <limits>

namespace {

// For every byte offset of the text's UTF-8 form, the UTF-16 offset of the character there.
QList<qsizetype> utf16Offsets(const QString &text)
{
    QList<qsizetype> offsets;
    offsets.reserve(text.size() * 3 + 1);
    for (qsizetype at = 0; at < text.size();) {
        const bool pair = text.at(at).isHighSurrogate() && at + 1 < text.size() && text.at(at + 1).isLowSurrogate();
        const char32_t code = pair ? QChar::surrogateToUcs4(text.at(at), text.at(at + 1)) : text.at(at).unicode();
        const int bytes = code < 0x80 ? 1 : code < 0x800 ? 2 : code < 0x10000 ? 3 : 4;
        for (int i = 0; i < bytes; ++i)
            offsets.append(at);
        at += pair ? 2 : 1;
    }
    offsets.append(text.size());
    return offsets;
}

} // namespace

extern "C" Q_DECL_EXPORT QList<PhoneNumberFinder::Match> folvexFindPhoneNumbers(const QString &text, const QString &region)
{
    const QByteArray utf8 = text.toUtf8();
    const QList<qsizetype> offsets = utf16Offsets(text);
    using i18n::phonenumbers::PhoneNumberMatcher;
    PhoneNumberMatcher matcher(*i18n::phonenumbers::PhoneNumberUtil::GetInstance(), utf8.toStdString(),
                               region.toStdString(), PhoneNumberMatcher::VALID, std::numeric_limits<int>::max());
    QList<PhoneNumberFinder::Match> found;
    while (matcher.HasNext()) {
        i18n::phonenumbers::PhoneNumberMatch match;
        if (!matcher.Next(&match) || match.start() < 0 || match.start() + match.length() > utf8.size())
            break;
        const qsizetype start = offsets.at(match.start());
        const qsizetype end = offsets.at(match.start() + match.length());
        found.append({start, end - start, QString::fromStdString(match.raw_string())});
    }
    return found;
}
