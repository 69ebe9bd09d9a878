/*
 * Stores the output in memory; the base call keeps length() counting what is appended.
 */
#include "writer/QBPDFMutableDataWriter.h"

std::shared_ptr<QBPDFMutableDataWriter> QBPDFMutableDataWriter::dataWriter()
{
    return std::make_shared<QBPDFMutableDataWriter>();
}

void QBPDFMutableDataWriter::appendData(QByteArrayView data)
{
    QBPDFDataWriter::appendData(data);
    m_data.append(data);
}
