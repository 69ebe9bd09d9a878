#pragma once

#include <QByteArrayView>
#include <QtGlobal>
#include <memory>

// A byte sink of the writer that counts what is appended, so that object and cross-reference
// offsets can be read from `length()` at any moment. This base sink only counts; its
// subclasses keep the bytes in memory or stream them into a file. One thread at a time.
class QBPDFDataWriter
{
public:
    static std::shared_ptr<QBPDFDataWriter> dataWriter();

    QBPDFDataWriter() = default;
    virtual ~QBPDFDataWriter();
    QBPDFDataWriter(const QBPDFDataWriter &) = delete;
    QBPDFDataWriter &operator=(const QBPDFDataWriter &) = delete;

    virtual void appendData(QByteArrayView data);
    // The number of bytes appended so far.
    quint64 length() const { return m_length; }

private:
    quint64 m_length = 0;
};
