/*
 * Holds bytes that a generator function makes on first request and keeps them for later ones. One
 * mutex guards both the bytes and the generator, and the accessors return by value, so callers use
 * the results without the lock.
 */
#include <QBPDFKit/codecs/QBPDFLazyData.h>

QBPDFLazyData::QBPDFLazyData(Generator generator) : m_generator(std::move(generator)) {}

std::shared_ptr<QBPDFLazyData> QBPDFLazyData::lazyDataWithGenerator(Generator generator)
{
    return std::make_shared<QBPDFLazyData>(std::move(generator));
}

QByteArray QBPDFLazyData::data()
{
    Generator generator;
    {
        std::lock_guard guard(m_mutex);
        if (!m_generatedData.isEmpty() || !m_generator)
            return m_generatedData;
        generator = m_generator;
    }
    // The generator runs outside the lock: it may decode for a long time or ask other data.
    QByteArray produced = generator();
    // Two threads may both get here with the same generator; the later bytes then replace the
    // earlier ones. The generator is dropped even when it produced nothing, so an empty result is
    // not computed again.
    std::lock_guard guard(m_mutex);
    m_generatedData = std::move(produced);
    m_generator = nullptr;
    return m_generatedData;
}

void QBPDFLazyData::clearData()
{
    std::lock_guard guard(m_mutex);
    m_generatedData.clear();
}

QBPDFLazyData::Generator QBPDFLazyData::dataGenerator() const
{
    std::lock_guard guard(m_mutex);
    return m_generator;
}

void QBPDFLazyData::setDataGenerator(Generator generator)
{
    std::lock_guard guard(m_mutex);
    m_generator = std::move(generator);
}

QByteArray QBPDFLazyData::generatedData() const
{
    std::lock_guard guard(m_mutex);
    return m_generatedData;
}

void QBPDFLazyData::setGeneratedData(const QByteArray &data)
{
    std::lock_guard guard(m_mutex);
    m_generatedData = data;
}
