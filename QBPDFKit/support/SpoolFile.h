#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <memory>

namespace qbpdf {

// Bytes made part by part into a nameless temporary file and read back on demand as FileBytes:
// a large rewrite never lies whole in memory. The file has no name, so nobody else can open,
// swap or leave it behind; it goes when the last copy of its bytes does.
class SpoolFile
{
public:
    // Opens the file in the system's temporary folder; isOpen() tells whether that worked.
    SpoolFile();
    ~SpoolFile();
    SpoolFile(const SpoolFile &) = delete;
    SpoolFile &operator=(const SpoolFile &) = delete;

    bool isOpen() const { return m_descriptor >= 0; }
    void append(QByteArrayView part);
    // Everything appended, read from the file where it is used; nullptr when a write failed.
    std::shared_ptr<const QByteArray> bytes();

private:
    int m_descriptor = -1;
    bool m_failed = false;
};

}
