#pragma once

#include <QBPDFKit/objects/QBPDFObjectTypes.h>

#include <QByteArray>

#include <memory>
#include <mutex>

namespace qbpdf {

// The decoded text of one object stream, kept only while somebody reads it: the objects it holds
// are registered, and wait to be parsed, with a handle to it (handle()) that holds no text, and
// whoever parses them asks bytesOf() for the text, which decodes the stream again when nobody
// kept it. A few recently decoded texts stay in a cache bounded in bytes, so that objects read
// one after another from one stream decode it once. A large file's object streams inflate to
// megabytes that would otherwise stay for as long as the document. Any thread.
class ObjectStreamText : public std::enable_shared_from_this<ObjectStreamText>
{
public:
    // The text of `stream`, decoded on the first bytes(); the stream keeps no copy of its own.
    static std::shared_ptr<ObjectStreamText> of(const std::shared_ptr<const QBPDFObjectStream> &stream);
    ~ObjectStreamText();
    ObjectStreamText(const ObjectStreamText &) = delete;
    ObjectStreamText &operator=(const ObjectStreamText &) = delete;

    // The decoded bytes: those somebody holds, else the stream decoded again (empty bytes when
    // it no longer decodes).
    QBPDFSharedBytes bytes();
    // Stands for the text where bytes are held: empty bytes that keep this alive.
    QBPDFSharedBytes handle() const;

    // `source` itself, or the text it is the handle of.
    static QBPDFSharedBytes bytesOf(const QBPDFSharedBytes &source);
    // The handle of the text `bytes` are, or `bytes` themselves when they are no object stream's
    // text: what an object that reads them later keeps.
    static QBPDFSharedBytes handleOf(const QBPDFSharedBytes &bytes);

    // What the cache of recently decoded texts holds at most.
    static constexpr quint64 kCacheBytes = 2 * 1024 * 1024;
    // A text larger than this is kept for as long as this lives: decoding it again for each of
    // its objects would cost more than it saves.
    static constexpr quint64 kKeptBytes = kCacheBytes / 4;

private:
    struct Deleter;
    struct DecodedDeleter;
    explicit ObjectStreamText(std::shared_ptr<const QBPDFObjectStream> stream);
    // Decodes the stream and keeps the bytes (in the cache too).
    QBPDFSharedBytes decodeAgain();

    const std::shared_ptr<const QBPDFObjectStream> m_stream;
    const quint64 m_key;
    const QByteArray m_handleBytes;
    std::mutex m_mutex;
    std::weak_ptr<const QByteArray> m_decoded;
    QBPDFSharedBytes m_kept;
};

} // namespace qbpdf
