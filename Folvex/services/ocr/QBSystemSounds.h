#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// A sound of the desktop's sound theme that can be chosen for OCR completion and failure.
struct QBSystemSound
{
    QString name;
    QString path;
    int tag = 0;
    bool operator==(const QBSystemSound &) const = default;
};

// The freedesktop sound theme's sounds, sorted by name and tagged from 101 on (0 is no sound,
// 1 Folvex's own). Any thread.
class QBSystemSounds
{
public:
    static constexpr int kFirstTag = 101;
    // The theme's folders under the system's data folders ("sounds/freedesktop/stereo").
    static QStringList themeFolders();
    // The sounds in the folders; the first folder that has a name wins.
    static QList<QBSystemSound> systemSounds(const QStringList &folders = themeFolders());
};
