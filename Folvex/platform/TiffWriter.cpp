#include "platform/TiffWriter.h"

#include <QIODevice>
#include <cmath>
#include <tiffio.h>
#include <utility>

namespace {

QIODevice &deviceOf(thandle_t handle)
{
    return *static_cast<QIODevice *>(handle);
}

tsize_t readDevice(thandle_t handle, tdata_t data, tsize_t size)
{
    return deviceOf(handle).read(static_cast<char *>(data), size);
}

tsize_t writeDevice(thandle_t handle, tdata_t data, tsize_t size)
{
    return deviceOf(handle).write(static_cast<const char *>(data), size);
}

toff_t seekDevice(thandle_t handle, toff_t offset, int whence)
{
    QIODevice &device = deviceOf(handle);
    const qint64 base = whence == SEEK_CUR ? device.pos() : whence == SEEK_END ? device.size() : 0;
    // libtiff seeks past the end before it writes there; the gap is filled when it does.
    return device.seek(base + qint64(offset)) ? toff_t(device.pos()) : toff_t(-1);
}

int closeDevice(thandle_t)
{
    return 0;
}

toff_t sizeOfDevice(thandle_t handle)
{
    return toff_t(deviceOf(handle).size());
}

int mapNothing(thandle_t, tdata_t *, toff_t *)
{
    return 0;
}

void unmapNothing(thandle_t, tdata_t, toff_t) {}

// Whole dots per meter miss whole pixels per inch a little: hundredths of a pixel are kept.
float pixelsPerInch(int dotsPerMeter)
{
    return float(std::round(dotsPerMeter * 0.0254 * 100) / 100);
}

} // namespace

TiffWriter::TiffWriter(QIODevice &device)
    : m_device(device)
{
    m_tiff = TIFFClientOpen("folvex", "w", &device, readDevice, writeDevice, seekDevice, closeDevice, sizeOfDevice,
                            mapNothing, unmapNothing);
}

TiffWriter::~TiffWriter()
{
    if (m_tiff)
        TIFFClose(m_tiff);
}

bool TiffWriter::addPage(const QImage &image)
{
    if (!m_tiff || image.isNull())
        return false;
    const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
    TIFFSetField(m_tiff, TIFFTAG_IMAGEWIDTH, uint32_t(rgb.width()));
    TIFFSetField(m_tiff, TIFFTAG_IMAGELENGTH, uint32_t(rgb.height()));
    TIFFSetField(m_tiff, TIFFTAG_SAMPLESPERPIXEL, 3);
    TIFFSetField(m_tiff, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(m_tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(m_tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(m_tiff, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT);
    TIFFSetField(m_tiff, TIFFTAG_COMPRESSION, COMPRESSION_LZW);
    TIFFSetField(m_tiff, TIFFTAG_PREDICTOR, PREDICTOR_HORIZONTAL);
    TIFFSetField(m_tiff, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
    TIFFSetField(m_tiff, TIFFTAG_XRESOLUTION, pixelsPerInch(image.dotsPerMeterX()));
    TIFFSetField(m_tiff, TIFFTAG_YRESOLUTION, pixelsPerInch(image.dotsPerMeterY()));
    TIFFSetField(m_tiff, TIFFTAG_SUBFILETYPE, FILETYPE_PAGE);
    TIFFSetField(m_tiff, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(m_tiff, 0));
    for (int row = 0; row < rgb.height(); ++row) {
        if (TIFFWriteScanline(m_tiff, const_cast<uchar *>(rgb.constScanLine(row)), uint32_t(row)) < 0)
            return false;
    }
    return TIFFWriteDirectory(m_tiff) == 1;
}

bool TiffWriter::finish()
{
    if (!m_tiff)
        return false;
    const bool flushed = TIFFFlush(m_tiff) == 1;
    TIFFClose(std::exchange(m_tiff, nullptr));
    return flushed;
}
