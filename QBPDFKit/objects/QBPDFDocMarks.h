#pragma once

#include <QByteArray>
#include <QtGlobal>

// The writer's marks by object number: 0 not reached yet, 1 reached and still to be collected,
// 2 excluded or collected. The table grows on demand; numbers above the largest object number
// a file may have are damage and are never marked (and never count as unmarked). One thread.
class QBPDFDocMarks
{
public:
    // A table of 2 x count marks, all 0.
    explicit QBPDFDocMarks(quint64 count = 0);

    bool isMark0ForObjectNumber(quint64 number) const;
    bool isMark1ForObjectNumber(quint64 number) const;
    void mark1ForObjectNumber(quint64 number) { setMark(number, 1); }
    void mark2ForObjectNumber(quint64 number) { setMark(number, 2); }
    quint64 currentSize() const { return quint64(m_marks.size()); }

private:
    void setMark(quint64 number, char mark);

    QByteArray m_marks;
};
