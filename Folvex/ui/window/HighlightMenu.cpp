#include "ui/window/HighlightMenu.h"

#include "model/controls/HighlightColors.h"
#include "platform/RZLocalizedString.h"
#include "services/settings/QBPreferencesManager.h"

#include <QMenu>
#include <QPainter>
#include <QPixmap>

namespace {

// White under the colour, so its transparency shows, framed in dark grey.
QIcon swatch(const QColor &color)
{
    QPixmap pixmap(16, 14);
    pixmap.fill(Qt::white);
    QPainter painter(&pixmap);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillRect(pixmap.rect(), color);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.setPen(Qt::darkGray);
    painter.drawRect(pixmap.rect().adjusted(0, 0, -1, -1));
    return QIcon(pixmap);
}

HighlightColors::CustomColors customColors(const QBPreferencesManager &preferences)
{
    return {preferences.customHighlightColor(), preferences.customHighlightColor2(), preferences.customHighlightColor3()};
}

} // namespace

QMenu *HighlightMenu::make(QBPreferencesManager &preferences, QWidget *parent)
{
    auto *menu = new QMenu(parent);
    for (const HighlightColors::ColorItem &item : HighlightColors::colorItems(customColors(preferences))) {
        QAction *action = menu->addAction(RZLocalizedString(item.titleKey));
        action->setData(item.index);
        QObject::connect(action, &QAction::triggered, menu, [&preferences, index = item.index] {
            const auto colors = HighlightColors::allHighlightColors(customColors(preferences));
            // Equal custom colours store the first of them.
            if (const auto first = HighlightColors::indexOfHighlightColor(colors[index], customColors(preferences)))
                HighlightColors::setDefaultHighlightColorIndex(preferences.userDefaults(), *first);
        });
    }
    const auto drawSwatches = [menu, &preferences] {
        const auto colors = HighlightColors::allHighlightColors(customColors(preferences));
        for (QAction *action : menu->actions())
            action->setIcon(swatch(colors[action->data().toInt()]));
    };
    drawSwatches();
    QObject::connect(menu, &QMenu::aboutToShow, menu, drawSwatches);
    return menu;
}
