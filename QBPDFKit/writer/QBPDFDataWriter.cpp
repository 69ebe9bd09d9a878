/*
 * Counts appended bytes without storing them; shared data goes through the virtual appendData(),
 * so a sink overriding only that receives it too.
 */
#include "writer/QBPDFDataWriter.h"

std::shared_ptr<QBPDFDataWriter> QBPDFDataWriter::dataWriter()
{
    return std::make_shared<QBPDFDataWriter>();
}

QBPDFDataWriter::~QBPDFDataWriter() = default;

void QBPDFDataWriter::appendData(QByteArrayView data)
{
    m_length += quint64(data.size());
}

void QBPDFDataWriter::appendShared(const std::shared_ptr<const QByteArray> &, QByteArrayView data)
{
    appendData(data);
}
