#include "services/ocr/QBSystemSounds.h"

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
    QMap<QString, QString> byName;
    for (const QString &folder : folders) {
        for (const QFileInfo &file : QDir(folder).entryInfoList({u"*.oga"_s, u"*.ogg"_s, u"*.wav"_s}, QDir::Files, QDir::Name)) {
            if (!byName.contains(file.completeBaseName()))
                byName.insert(file.completeBaseName(), file.filePath());
        }
    }
    QList<QBSystemSound> sounds;
    for (auto it = byName.cbegin(); it != byName.cend(); ++it)
        sounds.append({it.key(), it.value(), kFirstTag + int(sounds.size())});
    return sounds;
}
