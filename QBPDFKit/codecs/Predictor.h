#pragma once

#include "codecs/DecodeParameters.h"

#include <QByteArray>

namespace qbpdf {
// Undoes the PNG (10 to 15) and TIFF (2) predictors of inflated data, in place, so decoding
// makes no second copy of the data. Other predictor values above 1 are logged and leave the
// data as it is. A last row cut short is completed with zero bytes, as
// other readers do.
// Thread-safe; never throws.
class Predictor
{
public:
    static void undo(QByteArray &data, const DecodeParameters &parameters);

private:
    struct Layout
    {
        qsizetype rowLength;
        qsizetype bytesPerPixel;
    };
    static bool layout(const DecodeParameters &parameters, Layout &result);
    static void undoPNG(QByteArray &data, const Layout &layout);
    static void undoTIFF(QByteArray &data, const DecodeParameters &parameters, const Layout &layout);
};
} // namespace qbpdf
