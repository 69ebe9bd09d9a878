#pragma once

#include <QBPDFKit/annotations/QBPDFSound.h>

#include <QByteArrayView>

namespace qbpdf {

// The bytes one stored sample takes: one for μ-law, A-law and up to 8 bits, else the whole
// bytes its bits fill.
qsizetype storedSampleWidth(QBPDFSoundEncoding encoding, qint64 bitsPerSample);

// Turns the whole samples at the start of `bytes` into 16-bit linear values in `samples`
// (room for bytes.size() / width); returns how many. Samples of more than 16 bits keep their
// top 16 bits, μ-law and A-law are decoded.
qsizetype toLinearSamples(QBPDFSoundEncoding encoding, qint64 bitsPerSample, QByteArrayView bytes, qint16 *samples);

} // namespace qbpdf
