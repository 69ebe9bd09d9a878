/*
 * Puts the main page view into a splitter and adds or removes a second view next to it. Both split
 * commands go through split(), which makes the second view only when there is none. m_child tells
 * whether the split exists.
 */
#include "ui/window/SplitController.h"

#include "ui/window/PageViewSeam.h"

#include <QSplitter>
#include <QTimer>
#include <QWidget>

SplitController::SplitController(QSplitter *split, PageViewSeam &mainView, ViewFactory makeChildView, QObject *parent)
    : QObject(parent), m_split(split), m_main(mainView), m_makeChildView(std::move(makeChildView))
{
    m_split->addWidget(m_main.widget());
    m_split->setChildrenCollapsible(false);
}

SplitController::~SplitController() = default;

bool SplitController::isVerticalSplit() const
{
    // Qt names the direction in which widgets are laid out, so side by side is Qt::Horizontal.
    return m_split->orientation() == Qt::Horizontal;
}

void SplitController::splitVertically()
{
    split(true);
}

void SplitController::splitHorizontally()
{
    split(false);
}

void SplitController::split(bool vertically)
{
    m_split->setOrientation(vertically ? Qt::Horizontal : Qt::Vertical);
    QWidget *main = m_main.widget();
    // The minimum applies only along the split's direction.
    main->setMinimumSize(vertically ? kMainMinimum : 0, vertically ? 0 : kMainMinimum);
    if (!m_child) {
        m_child = m_makeChildView();
        m_child->widget()->setMinimumSize(kChildMinimum, kChildMinimum);
        m_split->addWidget(m_child->widget());
    }
    const int half = (vertically ? m_split->width() : m_split->height()) / 2;
    m_split->setSizes({half, half});
    // Once the split has laid the two views out, the second one shows the main one's page.
    QTimer::singleShot(0, this, [this] {
        // removeSplit() may have run before this timer fires.
        if (m_child)
            m_child->goToPage(m_main.currentPage());
    });
}

void SplitController::removeSplit()
{
    m_main.widget()->setMinimumSize(0, 0);
    if (m_child) {
        QWidget *child = m_child->widget();
        // The widget's pointer is fetched first, as m_child is null from here on.
        m_child.reset();
        child->hide();
        child->deleteLater();
    }
}
