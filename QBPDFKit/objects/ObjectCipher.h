#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QtGlobal>
#include <functional>
#include <memory>
#include <optional>

class QBPDFObjectDictionary;

namespace qbpdf {

// What encrypted bytes belong to: each kind may have a crypt filter of its own.
enum class CipheredData { string, stream, embeddedFile };

// An embedded file stream goes through the crypt filter of embedded files, any other stream
// through that of streams; told by the dictionary's own Type (a reference is not followed).
CipheredData cipheredKindOfStream(const std::shared_ptr<QBPDFObjectDictionary> &dictionary);
// A stream whose Filter starts with a Crypt filter naming Identity is stored plain.
bool leftPlainByCryptFilter(const std::shared_ptr<QBPDFObjectDictionary> &dictionary);

// The security calls that strings and streams make on their document: whether their bytes
// are still encrypted, and the cipher that turns them plain on read or encrypted on write.
// Each call locks inside; the lock is taken after an object's own lock and nothing is parsed
// under it. Any thread.
class ObjectCipher
{
public:
    // True once the document's bytes were rebuilt without encryption (or never needed it).
    virtual bool pastDecryption() const = 0;
    // Stored strings and streams are decrypted when first read.
    virtual bool decryptsOnRead() const = 0;
    // Held bytes are plain and get encrypted with their object key when written.
    virtual bool encryptsOnWrite() const = 0;
    // The Encrypt dictionary's own object: its strings are never decrypted nor encrypted.
    virtual bool isEncryptDictionary(quint32 objectNumber) const = 0;
    // The Encrypt dictionary leaves metadata streams plain.
    virtual bool leavesMetadataPlain() const = 0;
    // Runs `decrypt` under the cipher's lock when the key is known (nothing otherwise), so that
    // a value checks and replaces its bytes in one step for every thread.
    virtual void whileKeyKnown(const std::function<void()> &decrypt) const = 0;
    // The bytes decrypted with the key of the object, through the crypt filter of their kind;
    // nothing when they are too short.
    virtual std::optional<QByteArray> decryptData(QByteArrayView data, quint32 objectNumber, quint32 generation,
                                                  CipheredData kind) const = 0;
    // The bytes encrypted with the key of the object, through the crypt filter of their kind.
    virtual QByteArray encryptData(QByteArrayView data, quint32 objectNumber, quint32 generation,
                                   CipheredData kind) const = 0;

protected:
    ~ObjectCipher() = default;
};

} // namespace qbpdf
