#include <QBPDFKit/objects/QBPDFObjectName.h>

#include <QBPDFKit/syntax/QBPDFUtilities.h>

#include <QStringDecoder>

#include <map>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <unordered_map>

namespace {

constexpr qsizetype kMaxNameLength = 511;

struct BytesHash
{
    using is_transparent = void;
    size_t operator()(std::string_view bytes) const noexcept { return std::hash<std::string_view>()(bytes); }
};

// The names table. Names read from bytes are found by their bytes without building a text;
// names made from a text are found by text and raw length, and both ways lead to one object.
class NamesCache
{
public:
    std::shared_ptr<QBPDFObjectName> nameForBytes(QByteArrayView bytes)
    {
        const std::string_view key(bytes.data(), size_t(bytes.size()));
        {
            std::shared_lock guard(m_lock);
            if (auto found = m_byBytes.find(key); found != m_byBytes.end())
                return found->second;
        }
        const QString text = bytes.isValidUtf8() ? QString::fromUtf8(bytes) : QString::fromLatin1(bytes);
        std::unique_lock guard(m_lock);
        auto name = nameForTextLocked(text, quint64(bytes.size()) + 1);
        m_byBytes.emplace(std::string(key), name);
        return name;
    }

    std::shared_ptr<QBPDFObjectName> nameForText(const QString &text, quint64 rawLength)
    {
        {
            std::shared_lock guard(m_lock);
            if (auto found = m_byText.find(text); found != m_byText.end())
                if (auto entry = found.value().find(rawLength); entry != found.value().end())
                    return entry->second;
        }
        std::unique_lock guard(m_lock);
        return nameForTextLocked(text, rawLength);
    }

private:
    std::shared_ptr<QBPDFObjectName> nameForTextLocked(const QString &text, quint64 rawLength)
    {
        auto &byLength = m_byText[text];
        auto &name = byLength[rawLength];
        if (!name)
            name = std::make_shared<QBPDFObjectName>(text, rawLength);
        return name;
    }

    std::shared_mutex m_lock;
    std::unordered_map<std::string, std::shared_ptr<QBPDFObjectName>, BytesHash, std::equal_to<>> m_byBytes;
    QHash<QString, std::map<quint64, std::shared_ptr<QBPDFObjectName>>> m_byText;
};

NamesCache &namesCache()
{
    static NamesCache cache;
    return cache;
}

// The names one thread met, in front of the shared table: threads parsing at once take no lock
// for a name they met before, and each has its own copy of the text, so that keys taken from
// it are counted on this thread's copy and not on one text that every thread counts.
class ThreadNames
{
public:
    struct Entry
    {
        std::shared_ptr<QBPDFObjectName> name;
        QString text;
    };

    const Entry &entryForBytes(QByteArrayView bytes)
    {
        const std::string_view key(bytes.data(), size_t(bytes.size()));
        if (const auto found = m_entries.find(key); found != m_entries.end())
            return found->second;
        std::shared_ptr<QBPDFObjectName> name = namesCache().nameForBytes(bytes);
        const QString text = name->stringValue();
        // Beyond the limit (a file of ever new names) the entry stands in for one lookup only.
        if (m_entries.size() >= kMaxEntries)
            m_entries.clear();
        return m_entries.emplace(std::string(key), Entry{std::move(name), QString(text.constData(), text.size())}).first->second;
    }

private:
    static constexpr size_t kMaxEntries = 1024;
    std::unordered_map<std::string, Entry, BytesHash, std::equal_to<>> m_entries;
};

ThreadNames &threadNames()
{
    thread_local ThreadNames names;
    return names;
}

bool isLatin1(const QString &text)
{
    for (QChar c : text)
        if (c.unicode() > 0xFF)
            return false;
    return true;
}

// Latin-1 when every character fits and `byteCount` matches it, else UTF-8.
QByteArray encodeText(const QString &text, qsizetype byteCount)
{
    if (isLatin1(text) && byteCount == text.size())
        return text.toLatin1();
    return text.toUtf8();
}

}

QBPDFObjectName::QBPDFObjectName(const QString &text, quint64 rawLength) : QBPDFObjectName(text, rawLength, Private{})
{
    setShared();
}

QBPDFObjectName::QBPDFObjectName(const QString &text, quint64 rawLength, Private)
    : QBPDFObject(QBPDFObjectTypeName), m_text(text)
{
    setRawLength(rawLength);
}

std::shared_ptr<QBPDFObject> QBPDFObjectName::identifiableInstance() const
{
    if (!isShared())
        return selfObject();
    return std::shared_ptr<QBPDFObjectName>(new QBPDFObjectName(m_text, rawLength(), Private{}));
}

std::shared_ptr<QBPDFObjectName> QBPDFObjectName::nameWithString(const QString &text)
{
    return namesCache().nameForText(text, quint64(text.size()) + 1);
}

namespace {

// Length of the name's text bytes after the slash at `offset`, or -1 when there is no name.
qsizetype nameTextLength(QByteArrayView data, qsizetype offset)
{
    if (offset < 0 || offset >= data.size() || data[offset] != '/')
        return -1;
    qsizetype end = offset + 1;
    while (end < data.size() && QBPDFIsRegularOrNum(data[end])) {
        if (end - offset > kMaxNameLength)
            return -1;
        ++end;
    }
    return end - offset - 1;
}

}

std::shared_ptr<QBPDFObjectName> QBPDFObjectName::nameAtOffset(QByteArrayView data, qsizetype offset)
{
    const qsizetype length = nameTextLength(data, offset);
    if (length < 0)
        return nullptr;
    return threadNames().entryForBytes(data.sliced(offset + 1, length)).name;
}

QString QBPDFObjectName::stringForNameAtOffset(QByteArrayView data, qsizetype offset, quint64 *rawLength)
{
    const qsizetype length = nameTextLength(data, offset);
    if (length < 0)
        return {};
    if (rawLength)
        *rawLength = quint64(length) + 1;
    const QString &text = threadNames().entryForBytes(data.sliced(offset + 1, length)).text;
    return text.isNull() ? QStringLiteral("") : text; // the empty name is a name
}

QByteArray QBPDFObjectName::textBytes() const
{
    return encodeText(m_text, qsizetype(rawLength()) - 1);
}

QString QBPDFObjectName::decodedStringValue() const
{
    const QByteArray bytes = textBytes();
    QByteArray decoded;
    decoded.reserve(bytes.size());
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '#' && i + 2 < bytes.size()) {
            decoded.append(char(qbpdf::hexDigitValue(bytes[i + 1]) * 16 + qbpdf::hexDigitValue(bytes[i + 2])));
            i += 2;
        } else {
            decoded.append(bytes[i]);
        }
    }
    // Escaped bytes are most often UTF-8 ("nebin#C3#A1rn#C3#AD"); bytes that are not UTF-8 are
    // read as Latin-1, as before.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8.decode(decoded);
    return utf8.hasError() ? QString::fromLatin1(decoded) : text;
}

QString QBPDFObjectName::escapedStringForString(const QString &text)
{
    const QByteArray bytes = isLatin1(text) ? text.toLatin1() : text.toUtf8();
    static const char digits[] = "0123456789ABCDEF";
    QByteArray escaped;
    escaped.reserve(bytes.size());
    for (char c : bytes) {
        const quint8 byte = quint8(c);
        // '#' itself is escaped too, so that decoding the result gives the text back.
        if (byte < 33 || byte >= 127 || byte == '#' || QBPDFIsWhitespaceOrDelimiter(byte)) {
            escaped.append('#');
            escaped.append(digits[byte >> 4]);
            escaped.append(digits[byte & 0xF]);
        } else {
            escaped.append(c);
        }
    }
    return QString::fromLatin1(escaped);
}

QByteArray QBPDFObjectName::directObject() const
{
    return '/' + textBytes();
}

QBPDFObjectPtr QBPDFObjectName::copy() const
{
    // A copy has no identity: the interned name.
    return isShared() ? self() : namesCache().nameForText(m_text, rawLength());
}

std::shared_ptr<QBPDFObjectName> QBPDFMakeName(const QString &text)
{
    return QBPDFObjectName::nameWithString(text);
}
