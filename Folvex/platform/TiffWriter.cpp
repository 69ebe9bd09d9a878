/*
 * Writes pages to a TIFF in a QIODevice through libtiff functions looked up at run time. The
 * constructor hands libtiff callbacks that turn its file calls into calls on the device, which has
 * to live until the file is closed. Each addPage() sets the tags, writes the rows and ends the
 * directory; finish() flushes and closes, and the destructor closes a file that was not finished.
 * When the library or the open fails, m_tiff stays null and both methods return false.
 */
#include "platform/TiffWriter.h"

#include "platform/QBLogging.h"

#include <QIODevice>
#include <QLibrary>
#include <cmath>
#include <cstdarg>
#include <tiffio.h>
#include <utility>

namespace {

// libtiff and the image libraries it needs are loaded when the first TIFF is written, not when
// the program starts: most runs never write one.
struct LibTiff
{
    decltype(&TIFFClientOpen) clientOpen = nullptr;
    decltype(&TIFFClose) close = nullptr;
    decltype(&TIFFVSetField) vSetField = nullptr;
    decltype(&TIFFDefaultStripSize) defaultStripSize = nullptr;
    decltype(&TIFFWriteScanline) writeScanline = nullptr;
    decltype(&TIFFWriteDirectory) writeDirectory = nullptr;
    decltype(&TIFFFlush) flush = nullptr;

    bool loaded() const
    {
        return clientOpen && close && vSetField && defaultStripSize && writeScanline && writeDirectory && flush;
    }
};

// The functions, or none of them (with a log line) when the library cannot be loaded. Any thread.
const LibTiff &libTiff()
{
    // Built once, also when threads meet here; a failed load is remembered too, so it is neither
    // tried nor logged again.
    static const LibTiff functions = [] {
        // The library stays loaded when the object goes.
        QLibrary library(QStringLiteral("tiff"), 6);
        const auto function = [&library]<class Function>(Function &slot, const char *name) {
            slot = reinterpret_cast<Function>(library.resolve(name));
        };
        LibTiff found;
        function(found.clientOpen, "TIFFClientOpen");
        function(found.close, "TIFFClose");
        function(found.vSetField, "TIFFVSetField");
        function(found.defaultStripSize, "TIFFDefaultStripSize");
        function(found.writeScanline, "TIFFWriteScanline");
        function(found.writeDirectory, "TIFFWriteDirectory");
        function(found.flush, "TIFFFlush");
        if (!found.loaded()) {
            QBLogging::write(QStringLiteral("The TIFF library cannot be loaded: %1").arg(library.errorString()));
            return LibTiff{};
        }
        return found;
    }();
    return functions;
}

// libtiff takes the value from the va_list by the tag's type, so each argument must have the type
// its tag expects; a float arrives as a double, as C variadic calls promote it.
void setField(TIFF *tiff, uint32_t tag, ...)
{
    va_list values;
    va_start(values, tag);
    libTiff().vSetField(tiff, tag, values);
    va_end(values);
}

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

// The device belongs to the caller and stays open when libtiff closes its file.
int closeDevice(thandle_t)
{
    return 0;
}

toff_t sizeOfDevice(thandle_t handle)
{
    return toff_t(deviceOf(handle).size());
}

// 0 tells libtiff that the file cannot be mapped into memory, so it uses the read callback.
int mapNothing(thandle_t, tdata_t *, toff_t *)
{
    return 0;
}

void unmapNothing(thandle_t, tdata_t, toff_t) {}

// Whole dots per meter miss whole pixels per inch a little: hundredths of a pixel are kept.
float pixelsPerInch(int dotsPerMeter)
{
    // 300 dpi is stored as 11811 dots per meter: times 0.0254 that is 299.9994, which rounds to
    // 300; 2835 gives 72.01.
    return float(std::round(dotsPerMeter * 0.0254 * 100) / 100);
}

} // namespace

TiffWriter::TiffWriter(QIODevice &device)
    : m_device(device)
{
    if (!libTiff().loaded())
        return;
    m_tiff = libTiff().clientOpen("folvex", "w", &device, readDevice, writeDevice, seekDevice, closeDevice, sizeOfDevice,
                                  mapNothing, unmapNothing);
}

TiffWriter::~TiffWriter()
{
    if (m_tiff)
        libTiff().close(m_tiff);
}

bool TiffWriter::addPage(const QImage &image)
{
    if (!m_tiff || image.isNull())
        return false;
    const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
    setField(m_tiff, TIFFTAG_IMAGEWIDTH, uint32_t(rgb.width()));
    setField(m_tiff, TIFFTAG_IMAGELENGTH, uint32_t(rgb.height()));
    setField(m_tiff, TIFFTAG_SAMPLESPERPIXEL, 3);
    setField(m_tiff, TIFFTAG_BITSPERSAMPLE, 8);
    setField(m_tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    setField(m_tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    setField(m_tiff, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT);
    setField(m_tiff, TIFFTAG_COMPRESSION, COMPRESSION_LZW);
    // The predictor belongs to the LZW codec, so the compression must be set before it.
    setField(m_tiff, TIFFTAG_PREDICTOR, PREDICTOR_HORIZONTAL);
    setField(m_tiff, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
    setField(m_tiff, TIFFTAG_XRESOLUTION, pixelsPerInch(image.dotsPerMeterX()));
    setField(m_tiff, TIFFTAG_YRESOLUTION, pixelsPerInch(image.dotsPerMeterY()));
    setField(m_tiff, TIFFTAG_SUBFILETYPE, FILETYPE_PAGE);
    // The default is worked out from the row size, so width, samples and bits must be set by now.
    setField(m_tiff, TIFFTAG_ROWSPERSTRIP, libTiff().defaultStripSize(m_tiff, 0));
    for (int row = 0; row < rgb.height(); ++row) {
        if (libTiff().writeScanline(m_tiff, const_cast<uchar *>(rgb.constScanLine(row)), uint32_t(row), 0) < 0)
            return false;
    }
    // Ends this page; libtiff then starts an empty directory, which is why addPage() sets all the
    // tags each time.
    return libTiff().writeDirectory(m_tiff) == 1;
}

bool TiffWriter::finish()
{
    if (!m_tiff)
        return false;
    const bool flushed = libTiff().flush(m_tiff) == 1;
    // Nulling m_tiff keeps the destructor from closing twice and makes a later addPage() return
    // false.
    libTiff().close(std::exchange(m_tiff, nullptr));
    return flushed;
}
