/*
 * Builds the highlight menu in an order other code counts on: colours first, then the markup
 * kinds, then the optional remove command. A colour action carries its index as data, and both its
 * handler and the swatch drawing use that index to look the colour up in a list read afresh from
 * the preferences. Markup actions get a tag and an icon but no handler here; HighlightPopUpButton
 * connects to them.
 */
#include "ui/window/HighlightMenu.h"

#include "model/controls/HighlightColors.h"
#include "model/view/editing/MarkupChoice.h"
#include "platform/RZLocalizedString.h"
#include "services/settings/QBPreferencesManager.h"

#include <QMenu>
#include <QPainter>
#include <QPainterPath>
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
    // A one-pixel outline is drawn one pixel wider and taller than its rectangle, so 15 by 13
    // keeps the right and bottom edges inside the 16 by 14 pixmap.
    painter.drawRect(pixmap.rect().adjusted(0, 0, -1, -1));
    return QIcon(pixmap);
}

// A letter marked as the kind marks text: a line under it, through it, or a wave under it.
QIcon kindMark(int tag)
{
    QPixmap pixmap(16, 14);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    QFont font = painter.font();
    font.setPixelSize(11);
    painter.setFont(font);
    painter.setPen(QColor(60, 60, 60));
    painter.drawText(QRect(0, 0, 16, 11), Qt::AlignCenter, QStringLiteral("a"));
    painter.setPen(QPen(QColor(40, 90, 220), 1.5));
    switch (MarkupChoice::kindForTag(tag)) {
    case TextMarkup::Kind::strikeOut:
        painter.drawLine(QPointF(2, 6.5), QPointF(14, 6.5));
        break;
    case TextMarkup::Kind::squiggly: {
        QPainterPath wave(QPointF(1, 12));
        // Each pass draws one hump and one dip, 4 pixels in all. x takes 1, 5, 9 and 13, so the
        // last wave ends at 17 and is clipped by the pixmap's edge.
        for (double x = 1; x < 15; x += 4) {
            wave.quadTo(QPointF(x + 1, 10), QPointF(x + 2, 12));
            wave.quadTo(QPointF(x + 3, 14), QPointF(x + 4, 12));
        }
        painter.drawPath(wave);
        break;
    }
    default:
        painter.drawLine(QPointF(2, 12.5), QPointF(14, 12.5));
    }
    return QIcon(pixmap);
}

} // namespace

HighlightColors::CustomColors HighlightMenu::customColors(const QBPreferencesManager &preferences)
{
    return {preferences.customHighlightColor(), preferences.customHighlightColor2(), preferences.customHighlightColor3()};
}

QMenu *HighlightMenu::make(QBPreferencesManager &preferences, QWidget *parent, QAction *remove)
{
    auto *menu = new QMenu(parent);
    for (const HighlightColors::ColorItem &item : HighlightColors::colorItems(customColors(preferences))) {
        QAction *action = menu->addAction(RZLocalizedString(item.titleKey));
        action->setData(item.index);
        QObject::connect(action, &QAction::triggered, menu, [&preferences, index = item.index] {
            // The colours are read again at the click, since the custom ones may have changed
            // after the menu was built. The preferences are held by reference and must outlive the
            // menu.
            const auto colors = HighlightColors::allHighlightColors(customColors(preferences));
            // Equal custom colours store the first of them.
            if (const auto first = HighlightColors::indexOfHighlightColor(colors[index], customColors(preferences)))
                HighlightColors::setDefaultHighlightColorIndex(preferences.userDefaults(), *first);
        });
    }
    // Counted before the separator and the markups are added, so that drawSwatches touches colour
    // actions only.
    const qsizetype colorCount = menu->actions().size();
    menu->addSeparator();
    for (const HighlightColors::OtherKind &kind : HighlightColors::highlightOthers()) {
        QAction *action = menu->addAction(kindMark(kind.tag), RZLocalizedString(kind.titleKey));
        action->setData(kind.tag);
    }
    if (remove) {
        menu->addSeparator();
        menu->addAction(remove);
    }
    const auto drawSwatches = [menu, &preferences, colorCount] {
        const auto colors = HighlightColors::allHighlightColors(customColors(preferences));
        for (QAction *action : menu->actions().first(colorCount))
            action->setIcon(swatch(colors[action->data().toInt()]));
    };
    // HighlightPopUpButton copies an item's icon while it is being constructed, before the menu
    // has ever opened, so the swatches must exist by now.
    drawSwatches();
    QObject::connect(menu, &QMenu::aboutToShow, menu, drawSwatches);
    return menu;
}
