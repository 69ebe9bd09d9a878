/*
 * Turns the sound tag stored in the preferences into a file and plays it when an OCR run ends.
 * Theme sounds get their tags from their place in the name-sorted listing, so a tag means the same
 * sound only while the folders offer the same names.
 */
#include "services/ocr/QBSystemSounds.h"

#include "platform/ApplicationInfo.h"
#include "platform/AudioSystem.h"
#include "services/settings/QBPreferencesManager.h"

#include <QDir>
#include <QFileInfo>
#include <QMap>
#include <QStandardPaths>

using namespace Qt::StringLiterals;

QStringList QBSystemSounds::themeFolders()
{
    return QStandardPaths::locateAll(QStandardPaths::GenericDataLocation, u"sounds/freedesktop/stereo"_s,
                                     QStandardPaths::LocateDirectory);
}

QList<QBSystemSound> QBSystemSounds::systemSounds(const QStringList &folders)
{
    // QMap keeps its keys sorted, which fixes the order the tags follow. bell.oga and bell.wav
    // share the key "bell"; the .oga is listed first and is kept.
    QMap<QString, QString> byName;
    for (const QString &folder : folders) {
        for (const QFileInfo &file : QDir(folder).entryInfoList({u"*.oga"_s, u"*.ogg"_s, u"*.wav"_s}, QDir::Files, QDir::Name)) {
            if (!byName.contains(file.completeBaseName()))
                byName.insert(file.completeBaseName(), file.filePath());
        }
    }
    QList<QBSystemSound> sounds;
    // The size is read before the sound is appended, so the first gets tag 101 and the second 102.
    for (auto it = byName.cbegin(); it != byName.cend(); ++it)
        sounds.append({it.key(), it.value(), kFirstTag + int(sounds.size())});
    return sounds;
}

QString QBSystemSounds::ocrSoundFile(qint64 tag, bool completed, const QList<QBSystemSound> &sounds)
{
    if (tag == 0)
        return {};
    if (tag == 1)
        return ApplicationInfo::bundledDataPath() + (completed ? u"/sounds/ocr_completed.wav"_s : u"/sounds/ocr_failed.wav"_s);
    // Tags from 2 to 100, and those past the end of the list, match nothing, so nothing is played.
    for (const QBSystemSound &sound : sounds) {
        if (sound.tag == tag)
            return sound.path;
    }
    return {};
}

void QBSystemSounds::playOCRSound(const QBPreferencesManager &preferences, bool completed)
{
    const qint64 tag = completed ? preferences.ocrCompletedSoundTag() : preferences.ocrFailedSoundTag();
    // The theme's folders are listed only when a theme sound is chosen.
    const QString file = ocrSoundFile(tag, completed, tag >= kFirstTag ? systemSounds() : QList<QBSystemSound>());
    if (!file.isEmpty())
        AudioSystem::standard().playFile(file);
}
