#pragma once

#include <QString>
#include <QTemporaryDir>

// The result of an export while it waits for its place: a file or folder named `name` in a
// private temporary folder, removed with everything in it when this goes. placeAt() puts it
// where the user chose: copied beside the target, then renamed over it, so that a failure
// leaves whatever was there intact. One thread.
class ExportResult
{
public:
    explicit ExportResult(const QString &name);

    // Whether the private folder could be made.
    bool isValid() const { return m_folder.isValid(); }
    QString path() const { return m_path; }
    // Moves the result to `target`, replacing a file or folder there; false, with `error`
    // saying why, when it could not (the result then stays here).
    bool placeAt(const QString &target, QString *error);

private:
    QTemporaryDir m_folder;
    QString m_path;
};
