/*
 * Lists scanners, reads what they offer and scans one page through a libsane that is loaded at run
 * time. The public functions fetch the one SaneLibrary, take its lock and go by `started` before
 * they use its pointers. options() and scan() then open the device in a Handle, declared after the
 * lock guard so that the device is closed while the lock is still held. A scan sets the options,
 * starts the device, gathers raw bytes until the end of the frame and lets imageOfFrame turn them
 * into a QImage.
 */
#include "platform/SaneScanner.h"

#include <sane/sane.h>
#include <sane/saneopts.h>

#include <QLibrary>
#include <algorithm>
#include <cstring>
#include <mutex>

using namespace Qt::StringLiterals;

namespace {

// The entry points of libsane, resolved once.
struct SaneLibrary
{
    decltype(&sane_init) init = nullptr;
    decltype(&sane_get_devices) getDevices = nullptr;
    decltype(&sane_open) open = nullptr;
    decltype(&sane_close) close = nullptr;
    decltype(&sane_get_option_descriptor) optionDescriptor = nullptr;
    decltype(&sane_control_option) controlOption = nullptr;
    decltype(&sane_get_parameters) parameters = nullptr;
    decltype(&sane_start) start = nullptr;
    decltype(&sane_read) read = nullptr;
    decltype(&sane_cancel) cancel = nullptr;
    decltype(&sane_strstatus) strstatus = nullptr;
    // True once every function was resolved and sane_init succeeded; while it is false the
    // pointers may be null and must not be called.
    bool started = false;
    // SANE keeps global state in every backend: one caller at a time.
    std::recursive_mutex lock;

    template <typename F>
    static bool resolve(QLibrary &library, F &function, const char *name)
    {
        function = reinterpret_cast<F>(library.resolve(name));
        return function != nullptr;
    }

    SaneLibrary()
    {
        // QLibrary does not unload in its destructor, so the resolved pointers stay valid after
        // this local object is gone.
        QLibrary library(u"sane"_s, 1);
        if (!library.load())
            return;
        const bool resolved = resolve(library, init, "sane_init") && resolve(library, getDevices, "sane_get_devices")
                              && resolve(library, open, "sane_open") && resolve(library, close, "sane_close")
                              && resolve(library, optionDescriptor, "sane_get_option_descriptor")
                              && resolve(library, controlOption, "sane_control_option")
                              && resolve(library, parameters, "sane_get_parameters")
                              && resolve(library, start, "sane_start") && resolve(library, read, "sane_read")
                              && resolve(library, cancel, "sane_cancel") && resolve(library, strstatus, "sane_strstatus");
        SANE_Int version = 0;
        started = resolved && init(&version, nullptr) == SANE_STATUS_GOOD;
    }
};

// The process's one SANE, started on first use and kept for the process's life (its backends
// may not be started twice).
SaneLibrary &sane()
{
    static SaneLibrary library;
    return library;
}

QString statusText(SaneLibrary &library, SANE_Status status)
{
    return QString::fromLocal8Bit(library.strstatus(status));
}

// An open device, closed when it goes.
class Handle
{
public:
    // The status of the open is kept for scan()'s message. A null handle marks failure, which a
    // caller has to test through get() before using the option methods.
    Handle(SaneLibrary &library, const QString &device) : m_library(library)
    {
        m_status = library.open(device.toLocal8Bit().constData(), &m_handle);
        if (m_status != SANE_STATUS_GOOD)
            m_handle = nullptr;
    }
    ~Handle()
    {
        if (m_handle)
            m_library.close(m_handle);
    }
    Handle(const Handle &) = delete;
    Handle &operator=(const Handle &) = delete;

    SANE_Handle get() const { return m_handle; }
    SANE_Status status() const { return m_status; }

    // The option's number and description; none when the device has no such option.
    std::optional<std::pair<SANE_Int, const SANE_Option_Descriptor *>> option(const char *name) const
    {
        // Option 0 holds the number of options in SANE, so the search begins at 1; a null
        // descriptor marks the end of the list.
        for (SANE_Int number = 1;; ++number) {
            const SANE_Option_Descriptor *descriptor = m_library.optionDescriptor(m_handle, number);
            if (!descriptor)
                return std::nullopt;
            if (descriptor->name && std::strcmp(descriptor->name, name) == 0 && SANE_OPTION_IS_ACTIVE(descriptor->cap))
                return std::pair{number, descriptor};
        }
    }

    QStringList stringList(const char *name) const
    {
        QStringList values;
        const auto found = option(name);
        if (found && found->second->constraint_type == SANE_CONSTRAINT_STRING_LIST) {
            for (const SANE_String_Const *entry = found->second->constraint.string_list; *entry; ++entry)
                values.append(QString::fromUtf8(*entry));
        }
        return values;
    }

    void setString(const char *name, const QString &value) const
    {
        // Looked up anew for each call, because setting one option in SANE may change the others'
        // descriptors and make them active or inactive.
        const auto found = option(name);
        if (!found || !SANE_OPTION_IS_SETTABLE(found->second->cap))
            return;
        QByteArray text = value.toUtf8();
        // The backend may use the whole option size as a buffer, so the text is padded with zeros
        // to it: "Gray" with a size of 10 becomes 10 bytes. The size + 1 keeps a terminator after
        // a longer text.
        text.resize(std::max<qsizetype>(text.size() + 1, found->second->size), '\0');
        m_library.controlOption(m_handle, found->first, SANE_ACTION_SET_VALUE, text.data(), nullptr);
    }

    void setNumber(const char *name, double value) const
    {
        const auto found = option(name);
        if (!found || !SANE_OPTION_IS_SETTABLE(found->second->cap))
            return;
        SANE_Word word = 0;
        // SANE fixed-point numbers carry 16 fraction bits: 300 becomes 300 * 65536 = 19660800.
        // Integer options lose the fraction, and strings, buttons and groups are left alone.
        if (found->second->type == SANE_TYPE_FIXED)
            word = SANE_FIX(value);
        else if (found->second->type == SANE_TYPE_INT || found->second->type == SANE_TYPE_BOOL)
            word = SANE_Word(value);
        else
            return;
        m_library.controlOption(m_handle, found->first, SANE_ACTION_SET_VALUE, &word, nullptr);
    }

    double number(const char *name) const
    {
        const auto found = option(name);
        SANE_Word word = 0;
        // The size test keeps the backend from writing an array option past the single `word`. 0
        // stands for a value that cannot be read, which scan() takes as an unknown resolution.
        if (!found || found->second->size != sizeof(SANE_Word)
            || m_library.controlOption(m_handle, found->first, SANE_ACTION_GET_VALUE, &word, nullptr) != SANE_STATUS_GOOD)
            return 0;
        return found->second->type == SANE_TYPE_FIXED ? SANE_UNFIX(word) : double(word);
    }

    QList<int> resolutions() const
    {
        QList<int> values;
        const auto found = option(SANE_NAME_SCAN_RESOLUTION);
        if (!found)
            return values;
        const SANE_Option_Descriptor &descriptor = *found->second;
        const auto toInt = [&descriptor](SANE_Word word) {
            return descriptor.type == SANE_TYPE_FIXED ? int(SANE_UNFIX(word)) : int(word);
        };
        if (descriptor.constraint_type == SANE_CONSTRAINT_WORD_LIST) {
            // Element 0 of a SANE word list is its length, so the values are at 1 up to and
            // including that number.
            for (SANE_Int index = 1; index <= descriptor.constraint.word_list[0]; ++index)
                values.append(toInt(descriptor.constraint.word_list[index]));
        } else if (descriptor.constraint_type == SANE_CONSTRAINT_RANGE) {
            // The usual steps within the range.
            const int min = toInt(descriptor.constraint.range->min);
            const int max = toInt(descriptor.constraint.range->max);
            for (int dpi : {75, 100, 150, 200, 300, 600, 1200}) {
                // A range of 50 to 400 gives 75, 100, 150, 200 and 300; a range that holds none of
                // these steps gives an empty list.
                if (dpi >= min && dpi <= max)
                    values.append(dpi);
            }
        }
        return values;
    }

private:
    SaneLibrary &m_library;
    SANE_Handle m_handle = nullptr;
    SANE_Status m_status = SANE_STATUS_GOOD;
};

// The mode of the scanner that matches the asked one: its own name for it, else gray for
// line art (made one-bit afterwards) and for colour.
QString matchingMode(const QStringList &offered, const QString &asked)
{
    for (const QString &mode : offered) {
        if (mode.compare(asked, Qt::CaseInsensitive) == 0)
            return mode;
    }
    // With "Color" and "Gray" offered and "Lineart" asked, this returns "Gray"; when gray is
    // missing too, the empty result makes scan() leave the mode as it is.
    for (const QString &mode : offered) {
        if (mode.compare(u"Gray"_s, Qt::CaseInsensitive) == 0 || mode.compare(u"Grayscale"_s, Qt::CaseInsensitive) == 0)
            return mode;
    }
    return {};
}

// The rows read so far as an image of the frame's kind; null for a kind not supported.
QImage imageOfFrame(const SANE_Parameters &parameters, const QByteArray &data, qint64 lines)
{
    const int width = parameters.pixels_per_line;
    const qsizetype stride = parameters.bytes_per_line;
    if (width <= 0 || lines <= 0 || stride <= 0)
        return {};
    QImage image;
    const bool gray = parameters.format == SANE_FRAME_GRAY;
    if (parameters.format != SANE_FRAME_GRAY && parameters.format != SANE_FRAME_RGB)
        return {};
    if (gray && parameters.depth == 1) {
        image = QImage(width, int(lines), QImage::Format_Mono);
        // SANE sets a bit for black.
        image.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)});
    } else if (parameters.depth == 8) {
        image = QImage(width, int(lines), gray ? QImage::Format_Grayscale8 : QImage::Format_RGB888);
    } else if (parameters.depth == 16) {
        image = QImage(width, int(lines), gray ? QImage::Format_Grayscale16 : QImage::Format_RGBX64);
    } else {
        return {};
    }
    if (image.isNull())
        return {};
    for (qint64 line = 0; line < lines; ++line) {
        const char *row = data.constData() + line * stride;
        uchar *target = image.scanLine(int(line));
        if (image.format() == QImage::Format_RGBX64) {
            // 16-bit RGB samples become RGBX with an opaque fourth sample.
            const auto *samples = reinterpret_cast<const quint16 *>(row);
            auto *pixels = reinterpret_cast<quint16 *>(target);
            for (int x = 0; x < width; ++x) {
                pixels[4 * x] = samples[3 * x];
                pixels[4 * x + 1] = samples[3 * x + 1];
                pixels[4 * x + 2] = samples[3 * x + 2];
                pixels[4 * x + 3] = 0xFFFF;
            }
        } else {
            // QImage pads its rows to 4 bytes and the device may pad its own: 1700 one-bit pixels
            // can take 213 bytes from the device and 216 in the image. The smaller length keeps
            // the copy inside both rows.
            std::memcpy(target, row, size_t(std::min<qsizetype>(stride, image.bytesPerLine())));
        }
    }
    return image;
}

} // namespace

namespace SaneScanner {

bool available()
{
    SaneLibrary &library = sane();
    const std::lock_guard guard(library.lock);
    return library.started;
}

QList<ScannerDevice> devices()
{
    SaneLibrary &library = sane();
    const std::lock_guard guard(library.lock);
    QList<ScannerDevice> found;
    const SANE_Device **list = nullptr;
    if (!library.started || library.getDevices(&list, SANE_FALSE) != SANE_STATUS_GOOD || !list)
        return found;
    // SANE owns the list and may replace it at the next sane_get_devices, so the strings are
    // copied out here.
    for (; *list; ++list) {
        const SANE_Device &device = **list;
        // The name is converted as local 8-bit text both here and when Handle opens it, so that
        // the device gets its own bytes back.
        found.append({QString::fromLocal8Bit(device.name), QString::fromUtf8(device.vendor),
                      QString::fromUtf8(device.model), QString::fromUtf8(device.type)});
    }
    return found;
}

std::optional<ScannerOptions> options(const QString &device)
{
    SaneLibrary &library = sane();
    const std::lock_guard guard(library.lock);
    if (!library.started)
        return std::nullopt;
    const Handle handle(library, device);
    if (!handle.get())
        return std::nullopt;
    return ScannerOptions{handle.stringList(SANE_NAME_SCAN_MODE), handle.resolutions(),
                          handle.stringList(SANE_NAME_SCAN_SOURCE)};
}

ScanResult scan(const QString &device, const ScanRequest &request, const std::function<void(double)> &progress,
                const std::atomic<bool> &cancel)
{
    SaneLibrary &library = sane();
    const std::lock_guard guard(library.lock);
    if (!library.started)
        return {{}, u"No scanners found"_s, false};
    const Handle handle(library, device);
    if (!handle.get())
        return {{}, u"The scanner \u201c%1\u201d cannot be opened: %2."_s.arg(device, statusText(library, handle.status())), false};
    // The mode goes first, since a backend can tie its other options to it.
    if (!request.mode.isEmpty()) {
        const QString mode = matchingMode(handle.stringList(SANE_NAME_SCAN_MODE), request.mode);
        if (!mode.isEmpty())
            handle.setString(SANE_NAME_SCAN_MODE, mode);
    }
    if (!request.source.isEmpty())
        handle.setString(SANE_NAME_SCAN_SOURCE, request.source);
    if (request.resolution > 0)
        handle.setNumber(SANE_NAME_SCAN_RESOLUTION, request.resolution);
    handle.setNumber(SANE_NAME_PREVIEW, request.preview ? SANE_TRUE : SANE_FALSE);
    // Read back after setting, since the device may round the request or keep its own value; this
    // one is stored in the image.
    const double resolution = handle.number(SANE_NAME_SCAN_RESOLUTION);

    SANE_Status status = library.start(handle.get());
    SANE_Parameters parameters{};
    // The parameters are asked after sane_start, because before it SANE gives only an estimate.
    if (status == SANE_STATUS_GOOD)
        status = library.parameters(handle.get(), &parameters);
    if (status != SANE_STATUS_GOOD) {
        library.cancel(handle.get());
        return {{}, u"The scan failed: %1."_s.arg(statusText(library, status)), false};
    }
    // Devices that send red, green and blue as separate frames are refused here, since only one
    // frame is read.
    if (!parameters.last_frame || (parameters.format != SANE_FRAME_GRAY && parameters.format != SANE_FRAME_RGB)) {
        library.cancel(handle.get());
        return {{}, u"The scanner sends its image in a form this program does not read."_s, false};
    }
    // A hand scanner does not know its height (-1): rows are read until the end.
    const qint64 expected = parameters.lines > 0 ? qint64(parameters.lines) * parameters.bytes_per_line : -1;
    QByteArray data;
    // 2550 RGB pixels of 8 bits make 7650 bytes a line, and 3300 lines make 25245000 bytes. With
    // an unknown height the array grows as the data comes.
    if (expected > 0)
        data.reserve(expected);
    QByteArray chunk(64 * 1024, Qt::Uninitialized);
    for (;;) {
        // Looked at before each read, so a cancel waits for the read in progress; the rows
        // gathered until then are dropped.
        if (cancel.load()) {
            library.cancel(handle.get());
            return {{}, {}, true};
        }
        SANE_Int length = 0;
        status = library.read(handle.get(), reinterpret_cast<SANE_Byte *>(chunk.data()), SANE_Int(chunk.size()), &length);
        if (status == SANE_STATUS_EOF)
            break;
        if (status != SANE_STATUS_GOOD) {
            library.cancel(handle.get());
            return {{}, u"The scan failed: %1."_s.arg(statusText(library, status)), false};
        }
        // A read can return fewer bytes than asked and end in the middle of a row, so bytes are
        // appended as they come and split into rows later.
        data.append(chunk.constData(), length);
        if (progress && expected > 0)
            progress(std::min(1.0, double(data.size()) / double(expected)));
    }
    // SANE wants sane_cancel after a finished scan as well, to end it before the device is used
    // again.
    library.cancel(handle.get());
    // The height comes from the bytes received, not from the announced lines; the whole-number
    // division drops an incomplete last row, and max avoids a division by zero.
    QImage image = imageOfFrame(parameters, data, data.size() / std::max<qint64>(1, parameters.bytes_per_line));
    if (image.isNull())
        return {{}, u"The scanner sent no image."_s, false};
    if (resolution > 0) {
        // 300 dpi gives 300 / 0.0254 + 0.5 = 11811.52, cut to 11811 dots per meter.
        const int dotsPerMeter = int(resolution / 0.0254 + 0.5);
        image.setDotsPerMeterX(dotsPerMeter);
        image.setDotsPerMeterY(dotsPerMeter);
    }
    return {image, {}, false};
}

} // namespace SaneScanner
