#pragma once

#include <QHash>
#include <QIcon>
#include <QString>

class QBPDFFSNode;

// The portfolio window's icons, one per lower-cased file name extension, each with a 16 and a
// 64 pixel image: the desktop theme's icon for the extension's MIME type, else the theme's
// generic one, else the generic file icon bundled in share/folvex. Folders share one icon.
// The theme is asked once per extension. Main thread.
class FileIcons
{
public:
    static FileIcons &shared();

    // The icon for an extension, case ignored; the generic file icon for none.
    QIcon iconForExtension(const QString &extension);
    QIcon folderIcon() const { return m_folder; }
    QIcon iconForNode(const QBPDFFSNode &node);

private:
    FileIcons();
    FileIcons(const FileIcons &) = delete;
    FileIcons &operator=(const FileIcons &) = delete;

    QIcon m_file;
    QIcon m_folder;
    QHash<QString, QIcon> m_byExtension;
};
