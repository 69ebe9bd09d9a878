/*
 * Supplies file and folder icons from the desktop theme, with bundled images as the last resort. A
 * node leads to its extension, the extension to a MIME type, and the type to an icon kept in a
 * hash for later calls.
 */
#include "ui/portfolio/FileIcons.h"

#include "platform/ApplicationInfo.h"

#include <QBPDFKit/files/QBPDFFSNode.h>

#include <QFileInfo>
#include <QMimeDatabase>

using namespace Qt::StringLiterals;

namespace {

constexpr int kSmall = 16;
constexpr int kLarge = 64;

// The theme's icon of that name drawn at both sizes, or `fallback` when the theme has none.
QIcon themeIcon(const QString &name, const QIcon &fallback)
{
    const QIcon theme = QIcon::fromTheme(name);
    // An icon can be non-null and still have no images, so both are checked.
    if (theme.isNull() || theme.availableSizes().isEmpty())
        return fallback;
    QIcon sized;
    for (int size : {kSmall, kLarge})
        sized.addPixmap(theme.pixmap(size, size));
    return sized;
}

// The name "file" loads file-16.png and file-64.png.
QIcon bundledIcon(const QString &name)
{
    QIcon icon;
    for (int size : {kSmall, kLarge})
        icon.addFile(ApplicationInfo::bundledDataPath() + u"/portfolio/%1-%2.png"_s.arg(name).arg(size), QSize(size, size));
    return icon;
}

} // namespace

FileIcons &FileIcons::shared()
{
    // Built on first use; the icons hold pixmaps, so the application object must exist by then.
    static FileIcons icons;
    return icons;
}

FileIcons::FileIcons()
    : m_file(themeIcon(u"text-x-generic"_s, bundledIcon(u"file"_s))),
      m_folder(themeIcon(u"folder"_s, bundledIcon(u"folder"_s)))
{
}

QIcon FileIcons::iconForExtension(const QString &extension)
{
    const QString key = extension.toLower();
    if (key.isEmpty())
        return m_file;
    if (const auto found = m_byExtension.constFind(key); found != m_byExtension.cend())
        return *found;
    // Only the extension of this made-up name is matched; no file is read.
    const QMimeType type = QMimeDatabase().mimeTypeForFile(u"file."_s + key, QMimeDatabase::MatchExtension);
    const QIcon icon = type.isDefault() ? m_file : themeIcon(type.iconName(), themeIcon(type.genericIconName(), m_file));
    // The generic icon is stored too, so an unknown extension is looked up once.
    m_byExtension.insert(key, icon);
    return icon;
}

// Only the last suffix counts: "a.tar.gz" gives "gz".
QIcon FileIcons::iconForNode(const QBPDFFSNode &node)
{
    return node.isFolder() ? m_folder : iconForExtension(QFileInfo(node.name()).suffix());
}
