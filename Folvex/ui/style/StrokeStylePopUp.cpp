/*
 * Builds a menu whose items carry one number, the tag, that says both what is chosen and how the
 * item is drawn. A triggered item only passes its tag to the model; the model's changed signal
 * then leads to refresh(), which reads the state back into the button and the menu. So the widget
 * keeps no choice of its own. Pictures come from the shared line cache, keyed by start, style and
 * end.
 */
#include "ui/style/StrokeStylePopUp.h"

#include "model/style/LineEnds.h"
#include "model/style/LinePreview.h"
#include "model/view/style/StrokeStyleModel.h"
#include "ui/style/StylePictureCache.h"

#include <QMenu>
#include <QPainter>

namespace {

// The position in this table is the style's tag, so the order must stay in step with the styles
// the model and LinePreview use.
const char *const kStyleTitles[] = {
    QT_TRANSLATE_NOOP("StrokeStylePopUp", "No Line"),    QT_TRANSLATE_NOOP("StrokeStylePopUp", "Solid"),
    QT_TRANSLATE_NOOP("StrokeStylePopUp", "Dotted"),     QT_TRANSLATE_NOOP("StrokeStylePopUp", "Short Dash"),
    QT_TRANSLATE_NOOP("StrokeStylePopUp", "Long Dash"),  QT_TRANSLATE_NOOP("StrokeStylePopUp", "Dash and Dot"),
};

} // namespace

StrokeStylePopUp::StrokeStylePopUp(StrokeStyleModel &model, QWidget *parent)
    : StylePopUpButton(QStringLiteral("strokeStylePopUp"), tr("Line Style"), LinePreview::lineSize.toSize(), parent),
      m_model(model)
{
    for (int style = 0; style <= 5; ++style)
        addItem(tr(kStyleTitles[style]), style);
    for (int group = 0; group < 2; ++group) {
        addGroupTitle(group == 0 ? tr("Line Start") : tr("Line End"), group);
        // Line starts get tags from 10, line ends from 20: index 3 becomes 13 in the first group
        // and 23 in the second. The groups stay apart only while there are at most ten names.
        for (int index = 0; index < LineEnds::names().size(); ++index)
            addItem(LineEnds::names().at(index), (group + 1) * 10 + index);
    }
    connect(popUpMenu(), &QMenu::triggered, this, [this](QAction *action) { m_model.choose(tagOf(action)); });
    connect(&m_model, &StrokeStyleModel::changed, this, &StrokeStylePopUp::refresh);
    refresh();
}

QPixmap StrokeStylePopUp::picture(int start, int style, int end, bool showNone) const
{
    return StylePictureCache::lines().picture(
        LinePreview::key(start, style, end), LinePreview::lineSize, devicePixelRatioF(),
        palette().color(QPalette::Text), [=](QPainter &painter, const QColor &ink, const QColor &noneInk) {
            LinePreview::paintLine(painter, start, style, end, showNone, ink, noneInk);
        });
}

// Undoes the tag numbering of the constructor: 3 draws style 3 without ends, 13 a solid line with
// start 3, and 23 a solid line with end 3.
QPixmap StrokeStylePopUp::itemPicture(int tag) const
{
    // Dashes show no ends; line ends show on a solid line, the other end bare.
    if (tag < 10)
        return picture(0, tag, 0, true);
    return tag < 20 ? picture(tag - 10, 1, 0, false) : picture(0, 1, tag - 20, false);
}

void StrokeStylePopUp::addGroupTitle(const QString &title, int group)
{
    QAction *separator = popUpMenu()->addSeparator();
    QAction *heading = popUpMenu()->addAction(title);
    // The negative tag makes refresh() and the repainting after a palette change pass over the
    // heading.
    heading->setData(-1);
    heading->setEnabled(false);
    m_groupTitles[group] = {separator, heading};
}

void StrokeStylePopUp::refresh()
{
    setEnabled(m_model.isEnabled());
    setIcon(QIcon(picture(m_model.startingEndpoint(), m_model.strokeStyle(), m_model.shownEndingEndpoint(), true)));
    for (QAction *action : popUpMenu()->actions()) {
        const int tag = tagOf(action);
        if (tag < 0)
            continue;
        const StrokeStyleModel::ItemState state = m_model.item(tag);
        action->setVisible(state.visible);
        action->setEnabled(state.enabled);
        action->setChecked(state.checked);
    }
    for (int group = 0; group < 2; ++group) {
        // The first title shows as soon as lines have any ends to choose, the second only when
        // both can be chosen. Separator and heading are switched together, so no stray rule stays
        // in the menu.
        const bool shown = group == 0 ? m_model.endpointDisplay() != StrokeStyleModel::Ends::none
                                      : m_model.endpointDisplay() == StrokeStyleModel::Ends::both;
        for (QAction *action : m_groupTitles[group])
            action->setVisible(shown);
    }
}

#include "moc_StrokeStylePopUp.cpp"
