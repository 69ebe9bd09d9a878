/*
 * Gives an object stream's decoded bytes on demand and decodes them again once nobody holds them.
 * A handle and the decoded bytes have the same shared pointer type, so each is recognised by the
 * type of its deleter, which also leads back to the text. The bytes are found through a weak
 * pointer, kept valid by readers, the cache or, for a large text, by the object itself.
 */
#include "objects/ObjectStreamText.h"

#include <QBPDFKit/codecs/QBPDFLazyData.h>
#include <QBPDFKit/objects/QBPDFObjectStream.h>
#include "support/CostLimitedCache.h"

#include <atomic>

namespace qbpdf {

namespace {
CostLimitedCache<quint64, QBPDFSharedBytes> &recentTexts()
{
    static CostLimitedCache<quint64, QBPDFSharedBytes> cache(QStringLiteral("Object stream texts"), ObjectStreamText::kCacheBytes);
    return cache;
}

// Keys count up from 1 and are not reused, so a dying text removes only its own cache entry.
quint64 nextKey()
{
    static std::atomic<quint64> key = 0;
    return ++key;
}
}

// Marks the texts and their handles, so that bytes can be told apart from them.
struct ObjectStreamText::Deleter
{
    ObjectStreamText *text;
    void operator()(ObjectStreamText *pointer) const { delete pointer; }
};

struct ObjectStreamText::DecodedDeleter
{
    // Weak, because a large text owns its bytes through m_kept: a strong pointer here would close
    // a cycle and neither would be freed.
    std::weak_ptr<ObjectStreamText> text;
    void operator()(const QByteArray *bytes) const { delete bytes; }
};

ObjectStreamText::ObjectStreamText(std::shared_ptr<const QBPDFObjectStream> stream) : m_stream(std::move(stream)), m_key(nextKey())
{
}

ObjectStreamText::~ObjectStreamText()
{
    recentTexts().remove(m_key);
}

std::shared_ptr<ObjectStreamText> ObjectStreamText::of(const std::shared_ptr<const QBPDFObjectStream> &stream)
{
    auto *text = new ObjectStreamText(stream);
    return std::shared_ptr<ObjectStreamText>(text, Deleter{text});
}

QBPDFSharedBytes ObjectStreamText::handle() const
{
    return QBPDFSharedBytes(shared_from_this(), &m_handleBytes);
}

QBPDFSharedBytes ObjectStreamText::bytes()
{
    {
        std::lock_guard guard(m_mutex);
        if (QBPDFSharedBytes kept = m_decoded.lock())
            return kept;
    }
    return decodeAgain();
}

QBPDFSharedBytes ObjectStreamText::decodeAgain()
{
    // Decoded outside the lock: the filters may resolve objects, which may wait for other threads.
    const QByteArray decoded = m_stream->decodedData()->data();
    // The local QByteArray shares the data, so the stream can let go of its copy.
    m_stream->releaseDecodedData();
    std::lock_guard guard(m_mutex);
    if (QBPDFSharedBytes kept = m_decoded.lock())
        return kept; // another thread decoded it meanwhile
    QBPDFSharedBytes fresh(new const QByteArray(decoded), DecodedDeleter{weak_from_this()});
    m_decoded = fresh;
    // The limit is 524288 bytes: a text of 600000 stays in m_kept, one of 524288 goes to the
    // cache, whose reference keeps m_decoded lockable until evicted.
    if (quint64(decoded.size()) > kKeptBytes)
        m_kept = fresh;
    else
        recentTexts().insert(m_key, fresh, quint64(decoded.size()));
    return fresh;
}

QBPDFSharedBytes ObjectStreamText::bytesOf(const QBPDFSharedBytes &source)
{
    const auto *deleter = std::get_deleter<Deleter>(source);
    return deleter ? deleter->text->bytes() : source;
}

QBPDFSharedBytes ObjectStreamText::handleOf(const QBPDFSharedBytes &bytes)
{
    const auto *deleter = std::get_deleter<DecodedDeleter>(bytes);
    const std::shared_ptr<ObjectStreamText> text = deleter ? deleter->text.lock() : nullptr;
    return text ? text->handle() : bytes;
}

} // namespace qbpdf
