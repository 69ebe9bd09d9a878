#pragma once

#include <QBPDFKit/support/QBPDFKitExport.h>

#include <QByteArray>
#include <QByteArrayView>

class QBPDFParseArena;

// Bytes an object made by a parse keeps (its operator text): in the running parse's arena,
// which this holds until it goes, else in a heap array of their own. Parsed objects by the
// thousand would each cost a heap allocation, and on large pages the kernel's fresh pages for
// them, for every parse.
class QBPDFKIT_EXPORT QBPDFArenaBytes
{
public:
    QBPDFArenaBytes() = default;
    explicit QBPDFArenaBytes(QByteArrayView bytes);
    ~QBPDFArenaBytes();
    QBPDFArenaBytes(const QBPDFArenaBytes &) = delete;
    QBPDFArenaBytes &operator=(const QBPDFArenaBytes &) = delete;

    QByteArrayView view() const { return m_view; }

private:
    QBPDFParseArena *m_arena = nullptr;
    QByteArrayView m_view;
    QByteArray m_owned;
};
