#include "objects/WindowedObjectParse.h"

#include <QBPDFKit/objects/QBPDFObjectStream.h>
#include <QBPDFKit/support/QBPDFException.h>
#include <QBPDFKit/support/Log.h>
#include <QBPDFKit/syntax/QBPDFUtilities.h>
#include "support/FileBytes.h"
#include "support/LogScope.h"

#include <QStringList>

#include <algorithm>

namespace qbpdf {

namespace {
constexpr qsizetype kFirstWindow = 64 * 1024;
// Room after an object for what its reader looks at past its end: the "stream" keyword after
// a dictionary, "endstream" after a stream's data.
constexpr qsizetype kRoomAfter = 1024;

// Holds the lines of a parse that may be thrown away, so that an object cut by its window
// does not report damage it does not have.
class HeldLines : public LogSink
{
public:
    std::optional<QString> take(const QString &line, const LogLocation &) override
    {
        m_lines.append(line);
        return std::nullopt;
    }
    void replay() const
    {
        for (const QString &line : m_lines)
            logLine(line);
    }

private:
    QStringList m_lines;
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
    qsizetype window = kFirstWindow;
    for (;;) {
        file->loadRange(start, window);
        if (start + window >= file->size())
            return parser(); // everything from the object on is there
        QBPDFObjectPtr object;
        HeldLines lines;
        try {
            const LogScope held(&lines);
            object = parser();
        } catch (const NamedException &) {
            object = nullptr;
        }
        if (!object) {
            file->loadRange(0, file->size());
            return parser();
        }
        const qsizetype needed = extentEnd(QByteArrayView(*data), start, object) + kRoomAfter;
        if (needed <= start + window) {
            lines.replay();
            return object;
        }
        window = std::max(window * 4, needed - start);
    }
}

}
