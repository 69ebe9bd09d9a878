#pragma once

#include <QBPDFKit/support/QBPDFKitExport.h>

#include <QBPDFKit/objects/QBPDFObject.h>

// A PDF name (type code 5). Its text is written as in the file, #xx escapes kept; names are
// interned process-wide (one object per text and raw length) and shared between documents,
// so they carry no document, container, number or flags. A name that is an indirect object
// is a private instance of its own. Immutable; any thread.
class QBPDFKIT_EXPORT QBPDFObjectName : public QBPDFObject
{
public:
    static const char *staticClassName() { return "QBPDFObjectName"; }
    // Use nameWithString / QBPDFMakeName; objects live in std::shared_ptr.
    QBPDFObjectName(const QString &text, quint64 rawLength);

    // The interned name for the text, raw length = text length + 1.
    static std::shared_ptr<QBPDFObjectName> nameWithString(const QString &text);
    // The interned name written at `offset` ("/" and up to 511 regular bytes); null when none.
    static std::shared_ptr<QBPDFObjectName> nameAtOffset(QByteArrayView data, qsizetype offset);
    // The text of the name written at `offset` and its raw length (the slash counted); a null
    // QString when `offset` holds no "/" or the name is 512 bytes or longer.
    static QString stringForNameAtOffset(QByteArrayView data, qsizetype offset, quint64 *rawLength = nullptr);
    // The written form of a text: bytes below 33, 127, 128 and above, white space and
    // delimiters become #XX.
    static QString escapedStringForString(const QString &text);

    // The text as written (escapes kept).
    QString stringValue() const override { return m_text; }
    // The text with #xx escapes replaced by their bytes.
    QString decodedStringValue() const;
    QByteArray directObject() const override;
    QBPDFObjectPtr copy() const override;

protected:
    const char *className() const override { return staticClassName(); }
    QString valueDescription() const override { return m_text; }
    std::shared_ptr<QBPDFObject> identifiableInstance() const override;

private:
    struct Private {};
    QBPDFObjectName(const QString &text, quint64 rawLength, Private);

    // The bytes of the text: ISO Latin-1 when it was read or made that way, else UTF-8.
    QByteArray textBytes() const;

    const QString m_text;
};

QBPDFKIT_EXPORT std::shared_ptr<QBPDFObjectName> QBPDFMakeName(const QString &text);
