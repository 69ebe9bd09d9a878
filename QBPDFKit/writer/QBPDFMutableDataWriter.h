#pragma once

#include "writer/QBPDFDataWriter.h"

#include <QByteArray>

// The writer's memory sink: collects the output in one buffer.
class QBPDFMutableDataWriter : public QBPDFDataWriter
{
public:
    static std::shared_ptr<QBPDFMutableDataWriter> dataWriter();

    void appendData(QByteArrayView data) override;
    // The buffer itself, not a copy: signing overwrites its placeholder in place after a write.
    QByteArray &data() { return m_data; }
    const QByteArray &data() const { return m_data; }

private:
    QByteArray m_data;
};
