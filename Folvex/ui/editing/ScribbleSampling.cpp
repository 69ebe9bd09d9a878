/*
 * Remembers the application-wide compression flag before clearing it, so objects nested in scope
 * each put back what they found.
 */
#include "ui/editing/ScribbleSampling.h"

#include <QCoreApplication>

ScribbleSampling::ScribbleSampling()
    : m_compressed(QCoreApplication::testAttribute(Qt::AA_CompressHighFrequencyEvents))
{
    QCoreApplication::setAttribute(Qt::AA_CompressHighFrequencyEvents, false);
}

ScribbleSampling::~ScribbleSampling()
{
    QCoreApplication::setAttribute(Qt::AA_CompressHighFrequencyEvents, m_compressed);
}
