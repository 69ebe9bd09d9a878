/*
 * Keeps the trail as a plain list of folders with the shown one first, and two stacks of whole
 * earlier lists for going back and forward. A move to another folder stores the current list
 * before changing it, while a step through history swaps the current list with the top of a stack.
 * refresh() rewrites only the current list after the tree has changed. The two static functions
 * judge names and nodes and never touch the trail.
 */
#include "model/portfolio/FolderTrail.h"

#include <QBPDFKit/files/QBPDFFSNode.h>

#include <QFileInfo>
#include <QImageReader>
#include <QSet>

using namespace Qt::StringLiterals;

FolderTrail::FolderTrail(const QString &rootTitle) : m_items{{0, rootTitle}} {}

void FolderTrail::leaveCurrentState()
{
    // Must run before m_items changes, since it stores the list as it stands.
    m_historyBack.append(m_items);
    m_historyForward.clear();
}

void FolderTrail::switchToFolder(quint64 folderId, const QString &title)
{
    leaveCurrentState();
    m_items.prepend({folderId, title});
}

void FolderTrail::changeFolder(qsizetype index)
{
    // Returning before leaveCurrentState() keeps a move to nowhere from emptying Forward.
    if (index <= 0 || index >= m_items.size())
        return;
    leaveCurrentState();
    // With items C, B, root, index 2 drops two and leaves the root alone.
    m_items.remove(0, index);
}

void FolderTrail::navigate(QList<Items> &from, QList<Items> &to)
{
    if (from.isEmpty())
        return;
    // With Back holding A, B and the list X shown, going back shows B, leaves A in Back and puts X
    // on Forward.
    to.append(std::exchange(m_items, from.takeLast()));
}

void FolderTrail::navigateBack()
{
    navigate(m_historyBack, m_historyForward);
}

void FolderTrail::navigateForward()
{
    navigate(m_historyForward, m_historyBack);
}

void FolderTrail::refresh(const std::function<std::optional<QString>(quint64 folderId)> &folderName,
                          const QString &rootTitle)
{
    Items kept;
    for (const Item &item : std::as_const(m_items)) {
        // The root is never looked up, so it stays whatever folderName answers.
        if (item.folderId == 0) {
            kept.append({0, rootTitle});
        } else if (const std::optional<QString> name = folderName(item.folderId)) {
            kept.append({item.folderId, *name});
        }
    }
    // The list must not become empty: currentFolderId() reads its first item unchecked.
    m_items = kept.isEmpty() ? Items{{0, rootTitle}} : kept;
}

bool FolderTrail::isOpenable(const QString &name)
{
    static const QSet<QString> documents{u"doc"_s, u"docx"_s, u"xml"_s, u"pdf"_s};
    static const QSet<QString> pictures = [] {
        QSet<QString> suffixes;
        for (const QByteArray &format : QImageReader::supportedImageFormats())
            suffixes.insert(QString::fromLatin1(format).toLower());
        // Encapsulated PostScript draws through a program of its own: never opened from a portfolio.
        for (const QString &eps : {u"eps"_s, u"epsf"_s, u"epsi"_s})
            suffixes.remove(eps);
        return suffixes;
    }();
    // Only the text after the last dot counts: "a.b.PDF" gives "pdf", and a name without a dot
    // gives nothing.
    const QString suffix = QFileInfo(name).suffix().toLower();
    return !suffix.isEmpty() && (documents.contains(suffix) || pictures.contains(suffix));
}

FolderTrail::SelectionFlags FolderTrail::selectionFlags(const QList<const QBPDFFSNode *> &nodes)
{
    SelectionFlags flags;
    qsizetype files = 0;
    for (const QBPDFFSNode *node : nodes) {
        files += node->isFile() ? 1 : 0;
        // One openable file is enough: a folder, "a.pdf" and "b.zip" together set this flag.
        flags.selectionCanBeOpenedAsNew = flags.selectionCanBeOpenedAsNew || (node->isFile() && isOpenable(node->name()));
    }
    flags.hasAtLeastOneSelection = !nodes.isEmpty();
    flags.hasMultipleSelections = nodes.size() > 1;
    flags.hasAtLeastOneFileSelection = files > 0;
    flags.hasMultipleFileSelections = files > 1;
    return flags;
}
