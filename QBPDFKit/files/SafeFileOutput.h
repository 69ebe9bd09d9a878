#pragma once

#include <QByteArray>
#include <QString>

namespace qbpdf {

// Writing files whose names come from a document: a name is cut to one harmless path
// component, and files are only ever created new, so that no name, existing file or link in
// the folder can make a write land anywhere else. POSIX; calling thread.
class SafeFileOutput
{
public:
    // The last component of `name` (after "/" or "\"), without control characters, trimmed and
    // at most 255 UTF-8 bytes (the extension kept where it can be); empty for "." and "..".
    static QString singleComponent(const QString &name);
    // Creates `folder`/`component` exclusively (it must not exist; a link there is not
    // followed) with `permissions` (before the umask) and writes `bytes`. The path, or an empty
    // string with `error` set; a file left half-written is removed again.
    static QString writeNewFile(const QString &folder, const QString &component, const QByteArray &bytes,
                                unsigned permissions, QString *error);
    // A new folder of mode 0700 in the temporary folder, made under a fresh unique name
    // ("fileXXXXXX"); empty on failure.
    static QString makePrivateFolder();
    // YES when `folder` is (not a link to) a folder of this user that only this user may enter.
    static bool isPrivateFolder(const QString &folder);
};

}
