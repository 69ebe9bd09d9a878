#pragma once

#include <QByteArray>
#include <QImage>
#include <memory>
#include <optional>

class QBPDFObjectDictionary;

namespace qbpdf {

// Turns an image XObject's decoded samples into a bitmap: grey (Grayscale8) for grey and
// separation images and palettes over grey, RGB (RGB888) for everything else. Samples of 1, 2,
// 4, 8 or 16 bits in DeviceGray, DeviceRGB, DeviceCMYK (by the naive device formula), CalGray,
// CalRGB, Separation, ICCBased (by its component count, the profile attached to grey and RGB
// bitmaps) and Indexed over any of these. Pure; any thread.
class SampleBitmap
{
public:
    // None for another colour space or depth, a size beyond kMaxSide, or samples too short
    // for the rows; a palette shorter than hival + 1 entries reads as black past its end.
    static std::optional<QImage> bitmap(const std::shared_ptr<QBPDFObjectDictionary> &dictionary,
                                        const QByteArray &samples);

    // Wider or taller images are damage, not pictures.
    static constexpr qint64 kMaxSide = qint64(1) << 20;
};

} // namespace qbpdf
