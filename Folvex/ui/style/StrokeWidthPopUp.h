#pragma once

#include "ui/style/StylePopUpButton.h"

#include <QPixmap>

class StrokeWidthModel;

// The editing bar's line width pop-up: no line, 1 to 5 points and a custom width typed in a
// small dialog, each item a picture of its width; the button shows the current width. Main
// thread.
class StrokeWidthPopUp : public StylePopUpButton
{
    Q_OBJECT

public:
    StrokeWidthPopUp(StrokeWidthModel &model, QWidget *parent = nullptr);

    // The picture of a tag (the custom one shows the current width) for this widget.
    QPixmap picture(int tag) const;

protected:
    QPixmap itemPicture(int tag) const override { return picture(tag); }
    void refresh() override;

private:
    void chooseCustomWidth();

    StrokeWidthModel &m_model;
};
