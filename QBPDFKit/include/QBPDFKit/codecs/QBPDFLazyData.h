#pragma once

#include <QBPDFKit/support/QBPDFKitExport.h>

#include <QByteArray>

#include <functional>
#include <memory>
#include <mutex>

// Bytes produced on demand: the generator runs on the first data() and is then dropped, so
// the bytes are computed at most once (two threads asking at the same first moment may both
// run it; the last result is kept). Each accessor is atomic. Any thread; never throws beyond
// what the generator throws.
class QBPDFKIT_EXPORT QBPDFLazyData
{
public:
    using Generator = std::function<QByteArray()>;

    explicit QBPDFLazyData(Generator generator = {});
    static std::shared_ptr<QBPDFLazyData> lazyDataWithGenerator(Generator generator);

    QByteArray data();
    // Empties the bytes; with the generator gone, data() yields nothing afterwards.
    void clearData();

    Generator dataGenerator() const;
    void setDataGenerator(Generator generator);
    QByteArray generatedData() const;
    void setGeneratedData(const QByteArray &data);

private:
    mutable std::mutex m_mutex;
    Generator m_generator;
    QByteArray m_generatedData;
};
