#pragma once

#include <QMetaType>
#include <QString>

// The kinds of write: a save adopts what it wrote and takes the file as the document's; a save
// to a copy and an autosave elsewhere leave the document as it is.
enum class SaveOperation { save, saveAs, saveTo, autosaveInPlace, autosaveElsewhere };

// A write of the document that was not refused, reported once it ended: where it went, as what
// type ("com.adobe.pdf" or "public.tiff"), the kind of write and whether it succeeded.
struct SaveReport
{
    QString url;
    QString typeName;
    SaveOperation operation = SaveOperation::save;
    bool result = false;
};
Q_DECLARE_METATYPE(SaveReport)
