#pragma once

#include "codecs/FlateDecode.h"

class QBPDFObjectDictionary;

namespace qbpdf {

// How far the decoded data of a stream with this dictionary may inflate. An image whose
// samples the dictionary sizes (Width, Height, colour components, bits per component; also
// the inline-image abbreviations) needs no more than its rows, each with one predictor byte;
// anything else gets the general bound.
InflationLimit inflationLimitFor(const QBPDFObjectDictionary &dictionary);

} // namespace qbpdf
