#pragma once

#include <QByteArray>
#include <QByteArrayView>

namespace qbpdf {

class FileBytes;

// While an object of a file read on demand is parsed, the parser's views of the file end where
// the bytes loaded for it end: a parse that looked further would read pieces that another
// thread may be reading into at that moment. A parse cut short this way fails or reaches past
// its window, and is run again over more bytes. Windows nest (a stream's indirect length is
// parsed in the middle of the stream's parse); views of other bytes are whole.
class ParseWindow
{
public:
    // Views of `buffer`, the bytes of `file`, from [start, end) on end at `end`.
    ParseWindow(const FileBytes &file, const QByteArray &buffer, qsizetype start, qsizetype end);
    ~ParseWindow();
    ParseWindow(const ParseWindow &) = delete;
    ParseWindow &operator=(const ParseWindow &) = delete;

    // `data` as a parse may read it from `offset` on.
    static QByteArrayView bytes(const QByteArray &data, qsizetype offset);

private:
    const FileBytes &m_file;
    const char *const m_base;
    const qsizetype m_start;
    const qsizetype m_end;
    const ParseWindow *const m_outer;
};

} // namespace qbpdf
