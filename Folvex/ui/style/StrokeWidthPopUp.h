#pragma once

#include <QPixmap>
#include <QToolButton>

class QMenu;
class StrokeWidthModel;

// The editing bar's line width pop-up: no line, 1 to 5 points and a custom width typed in a
// small dialog, each item a picture of its width; the button shows the current width. Its
// actions carry their tags as data. Main thread.
class StrokeWidthPopUp : public QToolButton
{
    Q_OBJECT

public:
    StrokeWidthPopUp(StrokeWidthModel &model, QWidget *parent = nullptr);

    // The picture of a tag (the custom one shows the current width) for this widget.
    QPixmap picture(int tag) const;
    QAction *actionForTag(int tag) const;

private:
    void chooseCustomWidth();
    void refresh();

    StrokeWidthModel &m_model;
    QMenu *m_menu;
};
