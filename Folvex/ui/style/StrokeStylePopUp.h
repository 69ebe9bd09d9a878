#pragma once

#include "ui/style/StylePopUpButton.h"

#include <QPixmap>

class StrokeStyleModel;

// The editing bar's stroke style pop-up: no line, five dashes, and the line ends at the start
// and at the end of lines, each item a picture of its effect; the button shows the current
// combination. Main thread.
class StrokeStylePopUp : public StylePopUpButton
{
    Q_OBJECT

public:
    StrokeStylePopUp(StrokeStyleModel &model, QWidget *parent = nullptr);

    // The picture of a combination for this widget's screen and palette.
    QPixmap picture(int start, int style, int end, bool showNone) const;

protected:
    QPixmap itemPicture(int tag) const override;
    void refresh() override;

private:
    // A separator and a title above a group of line-end items.
    void addGroupTitle(const QString &title, int group);

    StrokeStyleModel &m_model;
    QList<QAction *> m_groupTitles[2];
};
