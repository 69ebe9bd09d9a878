/*
 * Offers line widths as menu items and sends the choice to the model, whose changed signal brings
 * button and check marks up to date through refresh(). Plain tags go to the model at once, while
 * the custom tag first opens a dialog and reaches the model only when that is accepted. Fixed
 * widths are drawn through the shared cache; the custom picture is painted afresh each time.
 */
#include "ui/style/StrokeWidthPopUp.h"

#include "model/style/LinePreview.h"
#include "model/view/style/StrokeWidthModel.h"
#include "ui/style/StrokeWidthDialog.h"
#include "ui/style/StylePictureCache.h"

#include <QMenu>
#include <QPainter>
#include <QPointer>

StrokeWidthPopUp::StrokeWidthPopUp(StrokeWidthModel &model, QWidget *parent)
    : StylePopUpButton(QStringLiteral("strokeWidthPopUp"), tr("Line Width"), LinePreview::widthSize.toSize(), parent),
      m_model(model)
{
    // Between 0 and customTag the tag is the width itself: tag 3 is titled "3 pt". The custom item
    // comes last.
    for (int tag = 0; tag <= StrokeWidthModel::customTag; ++tag) {
        const QString title = tag == 0 ? tr("No Line") : tag == StrokeWidthModel::customTag ? tr("Custom…")
                                                                                             : tr("%1 pt").arg(tag);
        addItem(title, tag);
    }
    connect(popUpMenu(), &QMenu::triggered, this, [this](QAction *action) {
        const int tag = tagOf(action);
        if (tag == StrokeWidthModel::customTag)
            chooseCustomWidth();
        else
            m_model.choose(tag);
    });
    connect(&m_model, &StrokeWidthModel::changed, this, &StrokeWidthPopUp::refresh);
    refresh();
}

QPixmap StrokeWidthPopUp::picture(int tag) const
{
    const double width = m_model.strokeWidthF();
    auto paint = [=](QPainter &painter, const QColor &ink, const QColor &noneInk) {
        LinePreview::paintWidth(painter, tag, width, ink, noneInk);
    };
    const QColor ink = palette().color(QPalette::Text);
    // The custom item follows the current width: never cached.
    if (tag == StrokeWidthModel::customTag)
        return StylePictureCache::paint(LinePreview::widthSize, devicePixelRatioF(), ink, paint);
    return StylePictureCache::widths().picture(QString::number(tag), LinePreview::widthSize, devicePixelRatioF(), ink,
                                               paint);
}

void StrokeWidthPopUp::chooseCustomWidth()
{
    // The dialog deletes itself when closed, hence the guarded pointer in the handler below.
    QPointer dialog = new StrokeWidthDialog(m_model.strokeWidthF(), window());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &QDialog::accepted, this, [this, dialog] {
        if (dialog)
            m_model.chooseCustomWidth(dialog->strokeWidthF());
    });
    // Returns at once without waiting for an answer; the width is read in the accepted handler,
    // and cancelling leaves the model as it was.
    dialog->open();
}

void StrokeWidthPopUp::refresh()
{
    setEnabled(m_model.isEnabled());
    setIcon(QIcon(picture(LinePreview::titleTagForWidth(m_model.strokeWidthF()))));
    for (QAction *action : popUpMenu()->actions())
        action->setChecked(tagOf(action) == m_model.strokeWidth());
    // The custom picture depends on the current width, so it has to be redrawn on each refresh,
    // unlike the other items' pictures.
    actionForTag(StrokeWidthModel::customTag)->setIcon(QIcon(picture(StrokeWidthModel::customTag)));
}

#include "moc_StrokeWidthPopUp.cpp"
