#pragma once

#include <QList>
#include <QString>
#include <memory>

class QBPDFFile;
class QTemporaryDir;

// The files of file-attachment annotations, saved into a folder the user chose or opened one by
// one once the user agreed: each goes under its base name only, never over another file and
// never outside the folder; programs and scripts are never opened. Main thread.
class AttachmentFiles
{
public:
    // One file's outcome: the name it was written under and its size, or why it was skipped.
    struct Saved
    {
        QString name;
        qint64 bytes = 0;
        QString skipped;
    };
    // A private copy to open, or why there is none.
    struct OpenCopy
    {
        QString path;
        QString error;
    };

    explicit AttachmentFiles(QList<std::shared_ptr<QBPDFFile>> files) : m_files(std::move(files)) { }

    // Writes every file into `folder`; a file that cannot be written is skipped with its reason.
    QList<Saved> saveFilesToFolder(const QString &folder) const;
    // The question asked before a file opens, naming it and its type; empty when it never opens
    // (a program or a script), with `refusal` set.
    static QString openQuestion(const QBPDFFile &file, QString *refusal);
    // A copy of the file, mode 0600, in `privateFolder` (mode 0700) for another application to
    // open; a copy that failed to write gives an error and no path.
    static OpenCopy privateCopy(const QBPDFFile &file, const QTemporaryDir &privateFolder);

private:
    QList<std::shared_ptr<QBPDFFile>> m_files;
};
