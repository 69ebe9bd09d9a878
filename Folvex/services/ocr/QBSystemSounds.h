#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class QBPreferencesManager;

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
    // The file an OCR sound preference's tag plays: none for 0, Folvex's own sound of completion
    // or failure for 1, else the sound of that tag among `sounds` (none when there is none).
    static QString ocrSoundFile(qint64 tag, bool completed, const QList<QBSystemSound> &sounds);
    // Plays the sound the preferences choose for an OCR run that completed or failed. Main thread.
    static void playOCRSound(const QBPreferencesManager &preferences, bool completed);
};
