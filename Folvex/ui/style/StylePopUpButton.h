#pragma once

#include <QSize>
#include <QToolButton>

class QMenu;

// What the editing bar's style pop-ups share: a button that opens its menu at once and shows a
// picture of the current choice, and menu items told apart by the tags they carry as data
// (negative for items that are no choice).
class StylePopUpButton : public QToolButton
{
    Q_OBJECT

public:
    // The first item of the menu with `tag`; none when there is none.
    QAction *actionForTag(int tag) const;

protected:
    StylePopUpButton(const QString &objectName, const QString &toolTip, QSize pictureSize, QWidget *parent);
    QMenu *popUpMenu() const { return m_menu; }
    // A checkable item with the picture of its tag.
    QAction *addItem(const QString &title, int tag);
    virtual QPixmap itemPicture(int tag) const = 0;
    // Brings the button's picture and the items' states in line with the choice.
    virtual void refresh() = 0;
    // A new palette paints every picture again.
    void changeEvent(QEvent *event) override;
    // The item's tag; -1 for separators.
    static int tagOf(const QAction *action);

private:
    QMenu *m_menu;
};
