#pragma once

#include <QDialog>
#include <functional>

class QComboBox;
class QListWidget;
class QListWidgetItem;

// The "Customize Toolbar…" sheet: the items the toolbar can show beside those it shows, in order,
// with buttons to add, remove and move them and to go back to the default set, and the choice
// between icons only and icons with their names (never names alone). Main thread.
class ToolbarCustomizeSheet : public QDialog
{
    Q_OBJECT
public:
    struct Item
    {
        QString identifier;
        QString title;
        QIcon icon;
    };

    // `all` in the order they are offered; `shown` the identifiers shown now, in order.
    ToolbarCustomizeSheet(const QList<Item> &all, const QStringList &shown, const QStringList &defaults,
                          Qt::ToolButtonStyle style, QWidget *parent = nullptr);

    // The identifiers chosen, in order.
    QStringList shownItems() const;
    Qt::ToolButtonStyle buttonStyle() const;

    // The sheet's own buttons, for tests.
    void addSelected();
    void removeSelected();
    void moveSelected(int by);
    void useDefaults();
    QListWidget *availableList() const { return m_available; }
    QListWidget *shownList() const { return m_shown; }

private:
    void fill(const QStringList &shown);
    QListWidgetItem *makeItem(const Item &item) const;

    QList<Item> m_all;
    QStringList m_defaults;
    QListWidget *m_available;
    QListWidget *m_shown;
    QComboBox *m_style;
};
