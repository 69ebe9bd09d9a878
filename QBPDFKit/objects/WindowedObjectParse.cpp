#include "objects/WindowedObjectParse.h"

#include "objects/ParseWindow.h"
#include <QBPDFKit/objects/QBPDFObjectStream.h>
#include <QBPDFKit/support/QBPDFException.h>
#include "support/Log.h"
#include <QBPDFKit/syntax/QBPDFUtilities.h>
#include "support/FileBytes.h"
#include "support/LogScope.h"

#include <algorithm>
#include <atomic>

namespace qbpdf {

namespace {
// The first window is the rest of the object's piece of the file, and at least this: most
// objects are small, and a window past their piece would load a neighbouring piece for nothing.
constexpr qsizetype kSmallestFirstWindow = 4 * 1024;
// Room after an object for what its reader looks at past its end: the "stream" keyword after
// a dictionary, "endstream" after a stream's data.
constexpr qsizetype kRoomAfter = 1024;

// Takes the lines of a parse that may be run again, so that an object cut by its window does
// not report damage it does not have; any line at all sends the parse to a larger window. Lines
// may come from the helper threads of a run the parse starts.
class HeldLines : public LogSink
{
public:
    std::optional<QString> take(const QString &, const LogLocation &) override
    {
        m_any.store(true, std::memory_order_relaxed);
        return std::nullopt;
    }
    bool any() const { return m_any.load(std::memory_order_relaxed); }

private:
    std::atomic<bool> m_any = false;
};

// Where the parsed object and the stream data it owns end.
qsizetype extentEnd(QByteArrayView bytes, qsizetype offset, const QBPDFObjectPtr &object)
{
    const qsizetype start = qbpdf::skipWhitespaceAndComments(bytes, offset);
    qsizetype end = start + qsizetype(std::min<quint64>(object->rawLength(), quint64(bytes.size())));
    if (const auto stream = std::dynamic_pointer_cast<QBPDFObjectStream>(object)) {
        const QBPDFObjectStream::Range range = stream->locatedRange();
        end = std::max(end, qsizetype(std::min<quint64>(range.location + range.length, quint64(bytes.size()))));
    }
    return end;
}
}

QBPDFObjectPtr WindowedObjectParse::parse(const QBPDFSharedBytes &data, quint64 offset, const std::function<QBPDFObjectPtr()> &parser)
{
    FileBytes *file = FileBytes::backing(data);
    if (!file || offset >= quint64(file->size()))
        return parser();
    const qsizetype start = qsizetype(offset);
    qsizetype window = std::max(kSmallestFirstWindow, file->pieceEnd(start) - start);
    for (;;) {
        file->loadRange(start, window);
        const qsizetype end = std::min(file->size(), start + window);
        if (end == file->size()) {
            const ParseWindow rest(*file, *data, start, end); // everything from the object on is there
            return parser();
        }
        QBPDFObjectPtr object;
        HeldLines lines;
        try {
            const LogScope held(&lines);
            const ParseWindow within(*file, *data, start, end);
            object = parser();
        } catch (const NamedException &) {
            object = nullptr;
        }
        // A parse that failed or met damage may have been cut short by the window's end, where
        // the bytes it saw end: it is run again over more of them, up to the file's end.
        const qsizetype needed = object && !lines.any() ? extentEnd(QByteArrayView(*data), start, object) + kRoomAfter : end + 1;
        if (needed <= end)
            return object;
        window = std::max(window * 4, needed - start);
    }
}

QBPDFObjectPtr WindowedObjectParse::parseCopy(const QBPDFSharedBytes &data, quint64 offset, qsizetype window, QBPDFSharedBytes &copy,
                                              const std::function<QBPDFObjectPtr(const QBPDFSharedBytes &copy, quint64 offset)> &parser)
{
    const FileBytes *file = FileBytes::backing(data);
    if (!file || offset == 0 || offset >= quint64(file->size()))
        return nullptr;
    QByteArray scratch;
    const QByteArrayView bytes = file->readUnloaded(qsizetype(offset) - 1, window + 1, scratch);
    // Bytes read into the scratch are handed over as they are; loaded ones are copied.
    copy = std::make_shared<const QByteArray>(bytes.data() == scratch.constData() ? std::move(scratch) : bytes.toByteArray());
    QBPDFObjectPtr object;
    HeldLines lines;
    try {
        const LogScope held(&lines);
        object = parser(copy, 1);
    } catch (const NamedException &) {
        return nullptr;
    }
    if (!object || lines.any() || extentEnd(QByteArrayView(*copy), 1, object) + kRoomAfter > copy->size())
        return nullptr;
    return object;
}

}
