#pragma once

#include <QPixmap>
#include <QToolButton>

class QMenu;
class StrokeStyleModel;

// The editing bar's stroke style pop-up: no line, five dashes, and the line ends at the start
// and at the end of lines, each item a picture of its effect; the button shows the current
// combination. Its actions carry their tags as data. Main thread.
class StrokeStylePopUp : public QToolButton
{
    Q_OBJECT

public:
    StrokeStylePopUp(StrokeStyleModel &model, QWidget *parent = nullptr);

    // The picture of a combination for this widget's screen and palette.
    QPixmap picture(int start, int style, int end, bool showNone) const;
    QAction *actionForTag(int tag) const;

private:
    QAction *addItem(const QString &title, int tag, const QPixmap &picture);
    // A separator and a title above a group of line-end items.
    void addGroupTitle(const QString &title, int tag);
    void refresh();

    StrokeStyleModel &m_model;
    QMenu *m_menu;
    QList<QAction *> m_groupTitles[2];
};
