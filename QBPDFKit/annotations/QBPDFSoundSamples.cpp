/*
 * Delivers a sound's samples as 16-bit linear values in pieces, so that a long plain or
 * Flate-compressed sound need not be held decoded in memory. Bytes hands out the stream's decoded
 * bytes in order, and read() converts them with toLinearSamples(). Both keep their position
 * between calls, so each read continues where the last one stopped until rewind() sets both back
 * to the start.
 */
#include <QBPDFKit/annotations/QBPDFSoundSamples.h>

#include "annotations/LinearSoundSamples.h"
#include "support/Log.h"

#include <QBPDFKit/annotations/QBPDFSound.h>
#include <QBPDFKit/codecs/QBPDFLazyData.h>
#include <QBPDFKit/objects/QBPDFObjectArray.h>
#include <QBPDFKit/objects/QBPDFObjectDictionary.h>
#include <QBPDFKit/objects/QBPDFObjectStream.h>

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <limits>

using namespace Qt::StringLiterals;

namespace {

// The most samples converted at once: 64 KB of 16-bit samples.
constexpr qsizetype kPieceSamples = 32768;

// Other is the fallback for whatever cannot be read piecewise here; such streams go through the
// stream's own decoder.
enum class Storage { Plain, Flate, Other };

// How the stream's samples are stored: plain, Flate-compressed alone (no predictor), or
// anything else.
Storage storageOf(const QBPDFObjectStream &stream)
{
    const QBPDFObjectPtr filter = stream.object(u"Filter"_s);
    const QBPDFObjectPtr resolved = filter ? filter->resolvedObject() : nullptr;
    if (!resolved)
        return Storage::Plain;
    QBPDFObjectPtr name = resolved;
    if (const auto array = resolved->asArray()) {
        const QList<QBPDFObjectPtr> names = array->arrayValue();
        if (names.isEmpty())
            return Storage::Plain;
        // An array of one filter counts as that filter. A longer chain, or a null element, leaves
        // the name null and so ends as Other.
        name = names.size() == 1 && names.first() ? names.first()->resolvedObject() : nullptr;
    }
    if (!name || name->objectType() != QBPDFObjectTypeName || name->stringValue() != u"FlateDecode"_s)
        return Storage::Other;
    const QBPDFObjectPtr parameters = stream.object(u"DecodeParms"_s);
    const auto entries = parameters ? parameters->resolvedObject() : nullptr;
    const auto dictionary = entries ? entries->asDictionary() : nullptr;
    // Parameters in any form but a dictionary are left to the full decoder. A missing "Predictor"
    // counts as 1, which means none.
    if (entries && !dictionary)
        return Storage::Other;
    return dictionary && dictionary->integerFor(u"Predictor"_s).value_or(1) > 1 ? Storage::Other : Storage::Flate;
}

} // namespace

// The stream's decoded bytes, in order. Plain and Flate-only streams are read from their
// stored bytes as asked; others are decoded whole.
class QBPDFSoundSamples::Bytes
{
public:
    explicit Bytes(const QBPDFObjectStream &stream) : m_storage(storageOf(stream))
    {
        if (m_storage == Storage::Other) {
            m_decoded = stream.decodedData()->data();
            m_input = m_decoded;
            return;
        }
        m_stored = stream.rawData();
        const QBPDFObjectStream::Range range = stream.range();
        // The range is cut to the bytes present: with 100 stored bytes, location 90 and length 50
        // give a view of 10. A location at or past the end leaves the input empty.
        if (m_stored && range.location < quint64(m_stored->size()))
            m_input = QByteArrayView(*m_stored).sliced(qsizetype(range.location),
                                                       qsizetype(std::min<quint64>(range.length, m_stored->size() - range.location)));
        // If zlib cannot be set up, the stream counts as ended and reads return 0 bytes.
        if (m_storage == Storage::Flate)
            m_ended = inflateInit(&m_stream) != Z_OK;
    }
    ~Bytes()
    {
        if (m_storage == Storage::Flate)
            inflateEnd(&m_stream);
    }
    // zlib's internal state points back to its z_stream, and m_input may view this object's own
    // buffer, so a copy would not work.
    Bytes(const Bytes &) = delete;
    Bytes &operator=(const Bytes &) = delete;

    // Fills `data` with up to `size` bytes: all of them unless the bytes end first.
    qsizetype read(char *data, qsizetype size)
    {
        if (m_storage != Storage::Flate) {
            const qsizetype count = std::min(size, m_input.size() - m_position);
            std::memcpy(data, m_input.data() + m_position, size_t(count));
            m_position += count;
            return count;
        }
        return inflatePiece(data, size);
    }

    void rewind()
    {
        // inflateReset() keeps the allocated state and starts a new stream. Setting m_ended again
        // lets a stream that had ended, or stopped at damage, be read from its start.
        m_position = 0;
        if (m_storage == Storage::Flate)
            m_ended = inflateReset(&m_stream) != Z_OK;
    }

private:
    qsizetype inflatePiece(char *data, qsizetype size)
    {
        qsizetype produced = 0;
        while (!m_ended && produced < size) {
            // zlib counts input in uInt, so larger inputs are offered in several rounds.
            const uInt inputChunk = uInt(std::min<qsizetype>(m_input.size() - m_position, std::numeric_limits<uInt>::max()));
            m_stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(m_input.data() + m_position));
            m_stream.avail_in = inputChunk;
            m_stream.next_out = reinterpret_cast<Bytef *>(data + produced);
            m_stream.avail_out = uInt(size - produced);
            const uInt outputChunk = m_stream.avail_out;
            const int status = inflate(&m_stream, Z_NO_FLUSH);
            // zlib leaves the unused counts behind, and the differences are what it consumed and
            // produced: 1000 bytes offered with 400 left moves the position by 600.
            m_position += inputChunk - m_stream.avail_in;
            produced += outputChunk - m_stream.avail_out;
            // Input used up while output room remains also ends the stream, as nothing more can
            // come out.
            if (status == Z_STREAM_END || status == Z_BUF_ERROR)
                m_ended = true; // the end, or no input left: a stream cut short keeps what it gave
            else if (status != Z_OK)
                stopAtDamage(status);
            else if (m_stream.avail_out > 0 && m_position == m_input.size())
                m_ended = true;
        }
        return produced;
    }

    // Damage ends the samples where it shows; a wrong checksum alone spoils nothing read.
    void stopAtDamage(int status)
    {
        m_ended = true;
        // zlib reports a bad checksum and broken data with the same status, so its message text is
        // what tells them apart.
        if (status == Z_DATA_ERROR && m_stream.msg && std::strcmp(m_stream.msg, "incorrect data check") == 0)
            qbpdf::logLine(u"FlateDecode: Adler-32 checksum mismatch; keeping the inflated data."_s);
        else
            qbpdf::logLine(u"FlateDecode: decoding error."_s);
    }

    Storage m_storage;
    // Holds the raw bytes that m_input views for plain and Flate streams; m_decoded does so for
    // the rest. Neither may change while the view is in use.
    QBPDFSharedBytes m_stored;
    QByteArray m_decoded;
    QByteArrayView m_input;
    qsizetype m_position = 0;
    z_stream m_stream{};
    bool m_ended = false;
};

QBPDFSoundSamples::QBPDFSoundSamples(const QBPDFSound &sound)
    : m_encoding(sound.encodingFormat()), m_bitsPerSample(sound.bitsPerSample())
{
    if (const auto stream = sound.xObject())
        m_bytes = std::make_unique<Bytes>(*stream);
    // A sound without a stream starts at its end, so read() returns 0.
    m_atEnd = !m_bytes;
}

// Defined here because deleting m_bytes needs the complete Bytes type.
QBPDFSoundSamples::~QBPDFSoundSamples() = default;

// Returns fewer than maxSamples only when the sound has ended.
qsizetype QBPDFSoundSamples::read(qint16 *samples, qsizetype maxSamples)
{
    const qsizetype width = qbpdf::storedSampleWidth(m_encoding, m_bitsPerSample);
    qsizetype done = 0;
    while (!m_atEnd && done < maxSamples) {
        // A piece is a whole number of samples, so bytes are left over only by a short read, which
        // also ends the loop. A 16-bit sound with 5 bytes left gives two samples and leaves one
        // byte in m_carry.
        const qsizetype wanted = std::min(maxSamples - done, kPieceSamples) * width;
        m_piece.resize(wanted);
        const qsizetype carried = m_carry.size();
        std::memcpy(m_piece.data(), m_carry.constData(), size_t(carried));
        const qsizetype filled = carried + m_bytes->read(m_piece.data() + carried, wanted - carried);
        m_atEnd = filled < wanted;
        const qsizetype count = qbpdf::toLinearSamples(m_encoding, m_bitsPerSample, QByteArrayView(m_piece).first(filled), samples + done);
        m_carry = m_piece.sliced(count * width, filled - count * width);
        done += count;
    }
    return done;
}

void QBPDFSoundSamples::rewind()
{
    // A leftover byte kept across the rewind would shift every later sample.
    m_carry.clear();
    m_atEnd = !m_bytes;
    if (m_bytes)
        m_bytes->rewind();
}
