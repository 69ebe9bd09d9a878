#pragma once

#include <QString>
#include <QTemporaryFile>

// A file written whole or not at all, for writers that read back what they wrote (QSaveFile is
// write-only): the data goes to a temporary file beside the target, which replaces the target
// in one rename on commit; without a commit the temporary file goes and the target stays as it
// was. One thread.
class ReplacingFile
{
public:
    explicit ReplacingFile(const QString &target);

    // Opens the temporary file for reading and writing.
    bool open();
    QIODevice &device() { return m_file; }
    // Puts the data in the target's place; false (the target untouched) when that fails.
    bool commit();
    QString errorString() const { return m_file.errorString(); }

private:
    QString m_target;
    QTemporaryFile m_file;
};
