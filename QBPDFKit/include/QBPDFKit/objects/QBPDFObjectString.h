#pragma once

#include <QBPDFKit/support/QBPDFKitExport.h>

#include <QBPDFKit/objects/QBPDFObject.h>

// A PDF string (type code 10), literal "(...)" or hexadecimal "<...>". The value is kept as
// the string's bytes; stringValue() decodes them as text (UTF-16 after a byte-order marker,
// PDFDocEncoding otherwise), so any bytes survive a round trip.
//
// A string read from an encrypted document holds its stored bytes until first read: under
// encryption status 1 its value is then decrypted once with the key of its own object, or of
// its nearest numbered container (none: it stays as stored, like the trailer's ID). Under status
// 2 it is written encrypted with that key. Strings read from object streams were decrypted
// with their stream.
class QBPDFKIT_EXPORT QBPDFObjectString : public QBPDFObject
{
public:
    static const char *staticClassName() { return "QBPDFObjectString"; }
    enum class StringType { Literal = 0, Hexadecimal = 1, ByFirstByte = 2 };
    enum class Encoding { SingleByte, UTF16BigEndian, UTF16LittleEndian };

    // Use the factories or QBPDFMakeString...; objects live in std::shared_ptr.
    QBPDFObjectString(const QByteArray &bytes, bool literal, const std::shared_ptr<qbpdf::IndirectObjectHolder> &document = nullptr,
                      quint32 objectNumber = 0, quint32 generation = 0);

    // The lexer's entry: the string starting at `offset`. `document` is given when `data` are
    // the document's own bytes (the string may then need decryption), else null.
    // Throws FolvexParseFailure on a bad start or an unterminated hexadecimal string.
    static std::shared_ptr<QBPDFObjectString> stringAtOffset(quint64 offset, QByteArrayView data,
                                                             const std::shared_ptr<qbpdf::IndirectObjectHolder> &document,
                                                             quint32 objectNumber, quint32 generation, StringType type,
                                                             bool dataOnly, bool indexed);
    // A literal string of the text: PDFDocEncoding when it can hold it, else UTF-16BE.
    static std::shared_ptr<QBPDFObjectString> stringWithText(const QString &text,
                                                             const std::shared_ptr<qbpdf::IndirectObjectHolder> &document = nullptr);

    // The bytes decoded as text.
    QString stringValue() const override;
    // The string's bytes (decrypted first when still encrypted).
    QByteArray stringData() const;
    bool isLiteral() const { return m_literal; }
    bool isDataOnly() const { return m_dataOnly; }
    bool isIndexed() const { return m_indexed; }
    bool isDecrypted() const { return m_decrypted.load(std::memory_order_acquire); }
    Encoding encoding() const;

    // Literal: '(' escaped bytes ')'; hexadecimal: '<' two upper-case digits a byte '>'.
    QByteArray directObject() const override;
    QBPDFObjectPtr copy() const override;

protected:
    const char *className() const override { return staticClassName(); }
    QString valueDescription() const override;
    // Copies this string's own fields into a fresh copy.
    void copyStringInto(QBPDFObjectString &copy) const;

private:
    void detectEncoding() const;
    // Decrypts the bytes once, with the key of the object they belong to, under the cipher's lock.
    void decryptIfNeeded() const;
    // The bytes as they are written: encrypted under encryption status 2.
    QByteArray bytesForWriting() const;

    // Replaced once by their decryption, under the cipher's lock.
    mutable QByteArray m_bytes;
    mutable Encoding m_encoding = Encoding::SingleByte;
    bool m_dataOnly = false;
    mutable std::atomic<bool> m_decrypted{true};
    bool m_indexed = false;
    bool m_literal = true;
};

QBPDFKIT_EXPORT std::shared_ptr<QBPDFObjectString> QBPDFMakeString(const QString &text);
QBPDFKIT_EXPORT std::shared_ptr<QBPDFObjectString> QBPDFMakeStringWithDocument(const QString &text, const std::shared_ptr<qbpdf::IndirectObjectHolder> &document);
// A hexadecimal string of the bytes (always written in hex).
QBPDFKIT_EXPORT std::shared_ptr<QBPDFObjectString> QBPDFMakeStringUsingData(const QByteArray &bytes);
