#pragma once

#include <QImage>

class QIODevice;
struct tiff;

// Writes images as the pages of one multi-page TIFF (one directory each, RGB, LZW) into a
// seekable device. The only class that knows libtiff. One thread; nothing throws.
class TiffWriter
{
public:
    explicit TiffWriter(QIODevice &device);
    ~TiffWriter();
    TiffWriter(const TiffWriter &) = delete;
    TiffWriter &operator=(const TiffWriter &) = delete;

    // Appends the image as the next page, tagged with its own resolution (its dots per meter) so
    // that it shows at its page size. False when the device refused it.
    bool addPage(const QImage &image);
    // Finishes the file; false when it could not be written whole.
    bool finish();

private:
    QIODevice &m_device;
    tiff *m_tiff = nullptr;
};
