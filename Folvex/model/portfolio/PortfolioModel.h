#pragma once

#include <QAbstractItemModel>
#include <functional>
#include <memory>

class QBPDFFolder;
class QBPDFFSNode;
class RZPDFDocument;

// A portfolio's tree of folders and files for the portfolio window's three views: a folder's
// rows are its child nodes (subfolders, then files), its columns Name, Size and Modified. The
// views show one folder each by making its index their root. Folder names are edited here and
// handed to the renaming hook. The engine tells nothing of changes to its tree: whoever changes
// it calls reload. Widget-free; main thread.
class PortfolioModel : public QAbstractItemModel
{
    Q_OBJECT
public:
    enum Column { name, size, modified };
    static constexpr int kColumnCount = 3;

    explicit PortfolioModel(std::shared_ptr<RZPDFDocument> document, QObject *parent = nullptr);

    // Reads the tree again from the document, whose folder objects a save may have replaced.
    void reload();
    QModelIndex indexOfNode(const QBPDFFSNode *node) const;
    // The node of a valid index; the root for an invalid one.
    QBPDFFSNode *nodeOfIndex(const QModelIndex &index) const;
    std::shared_ptr<QBPDFFSNode> sharedNode(const QModelIndex &index) const;

    // Icons by node, from the window (the model itself draws none).
    void setIconProvider(std::function<QVariant(const QBPDFFSNode &node)> provider) { m_icons = std::move(provider); }
    // A folder's new name, typed in a view.
    void setRenameHandler(std::function<void(const std::shared_ptr<QBPDFFolder> &folder, const QString &name)> handler)
    {
        m_rename = std::move(handler);
    }

    QModelIndex index(int row, int column, const QModelIndex &parent = {}) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    bool hasChildren(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    std::shared_ptr<RZPDFDocument> m_document;
    std::shared_ptr<QBPDFFolder> m_root;
    std::function<QVariant(const QBPDFFSNode &)> m_icons;
    std::function<void(const std::shared_ptr<QBPDFFolder> &, const QString &)> m_rename;
};
