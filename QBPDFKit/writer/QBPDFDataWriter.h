#pragma once

#include <QByteArray>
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
    // The same for data that lies in `bytes`, which nothing changes: a sink that joins its
    // parts later may keep a view into them instead of a copy.
    virtual void appendShared(const std::shared_ptr<const QByteArray> &bytes, QByteArrayView data);
    // The number of bytes appended so far.
    quint64 length() const { return m_length; }

private:
    quint64 m_length = 0;
};
