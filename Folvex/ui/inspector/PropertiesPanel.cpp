/*
 * Keeps a stack of category views in step with the page view the user last worked in.
 * Notifications about selections, closed documents and the starting page arrive from the shared
 * NotificationCenter and are passed to the views, which do the showing. Switching category hands
 * the followed view's document over again, because a category out of sight is not always
 * refreshed. Category and window frame are written to the user defaults as they change or as the
 * window goes away.
 */
#include "ui/inspector/PropertiesPanel.h"

#include "platform/UserDefaults.h"
#include "ui/inspector/DocInfoView.h"
#include "ui/inspector/SecurityView.h"
#include "ui/inspector/ToolsView.h"
#include "ui/pageview/NotificationCenter.h"
#include "ui/pageview/RZPDFDocDisplay.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

const QString categoryKey = u"infoCategory"_s;
const QString frameKey = u"propertiesPaletteRect"_s;

} // namespace

PropertiesPanel::PropertiesPanel(QWidget *parent) : QWidget(parent, Qt::Tool)
{
    setObjectName(u"propertiesPanel"_s);
    // A tool window: closing the last document window still ends the program.
    setAttribute(Qt::WA_QuitOnClose, false);
    auto *column = new QVBoxLayout(this);
    auto *row = new QHBoxLayout;
    m_categories = new QButtonGroup(this);
    m_stack = new QStackedWidget(this);
    m_docInfo = new DocInfoView(this);
    m_security = new SecurityView(this);
    // The order must match the Category values: the stack numbers its pages 0, 1, 2 as they are
    // added, and those numbers become the button ids that setCategory() receives.
    const std::pair<QString, QWidget *> categories[] = {
        {tr("Tools"), m_tools = new ToolsView(this)}, {tr("Document Info"), m_docInfo}, {tr("Security"), m_security}};
    for (const auto &[title, view] : categories) {
        auto *button = new QToolButton(this);
        button->setText(title);
        button->setCheckable(true);
        row->addWidget(button);
        m_categories->addButton(button, m_stack->addWidget(view));
    }
    row->addStretch();
    column->addLayout(row);
    column->addWidget(m_stack);
    connect(m_categories, &QButtonGroup::idClicked, this, &PropertiesPanel::setCategory);
    // Unlocking can change what the document permits, so the information fields check again
    // whether they may be edited.
    connect(m_security, &SecurityView::documentUnlocked, m_docInfo, &DocInfoView::documentLoaded);
    NotificationCenter &center = NotificationCenter::shared();
    connect(&center, &NotificationCenter::docSelectionChanged, this, &PropertiesPanel::selectionChanged);
    connect(&center, &NotificationCenter::docDisplayDocumentClosed, this, &PropertiesPanel::documentClosed);
    connect(&center, &NotificationCenter::startingPageInViewChanged, m_docInfo,
            [this](RZPDFDocDisplay *, qint64 index) { m_docInfo->setStartingPageInView(index); });
    // Stored text that is not a number reads as 0, the tools category; setCategory() deals with
    // numbers out of range.
    setCategory(UserDefaults::standard().objectForKey(categoryKey).toString().toInt());
}

RZPDFDocDisplay *PropertiesPanel::lastSelectedDocDisplay() const
{
    return m_followed;
}

int PropertiesPanel::category() const
{
    return m_stack->currentIndex();
}

void PropertiesPanel::setCategory(int category)
{
    if (category < 0 || category >= m_stack->count())
        category = tools;
    m_stack->setCurrentIndex(category);
    // Needed when the call comes from the settings or from toggleCategory() and not from a click;
    // the exclusive group unchecks the other buttons.
    m_categories->button(category)->setChecked(true);
    UserDefaults::standard().setObject(categoryKey, QString::number(category));
    setWindowTitle(m_categories->button(category)->text());
    // The category shown now may have missed changes while another one was up.
    if (m_followed)
        giveDocument(m_followed);
}

void PropertiesPanel::setIsVisible(bool visible)
{
    if (visible) {
        const QByteArray frame = UserDefaults::standard().objectForKey(frameKey).toByteArray();
        // With no frame stored, the window opens at its default place and size.
        if (!frame.isEmpty())
            restoreGeometry(frame);
        show();
        raise();
    } else {
        // hide() sends no close event, so the frame is saved here as well as in closeEvent().
        saveFrame();
        hide();
    }
}

void PropertiesPanel::toggleCategory(int category)
{
    if (isVisible() && this->category() == category) {
        setIsVisible(false);
        return;
    }
    setCategory(category);
    setIsVisible(true);
}

void PropertiesPanel::closeEvent(QCloseEvent *event)
{
    saveFrame();
    QWidget::closeEvent(event);
}

void PropertiesPanel::saveFrame() const
{
    UserDefaults::standard().setObject(frameKey, saveGeometry());
}

void PropertiesPanel::selectionChanged(RZPDFDocDisplay *view, const QList<std::shared_ptr<RZPDFImprint>> &selection)
{
    m_tools->updateWithSelection(view, selection);
    // The same view's selection changes leave the information fields alone unless they show:
    // an edit in progress there is not overwritten.
    if (view != m_followed || category() == documentInfo)
        giveDocument(view);
    // Set only now, since the test above compares with the view followed so far.
    m_followed = view;
}

void PropertiesPanel::documentClosed(RZPDFDocDisplay *view)
{
    // A document closed in another view leaves the panel with the one it follows.
    if (view != m_followed)
        return;
    m_followed = nullptr;
    m_tools->updateWithSelection(nullptr, {});
    giveDocument(nullptr);
}

// The tools view is not served here; it gets the view and its selection directly. A null view
// empties the other two categories.
void PropertiesPanel::giveDocument(RZPDFDocDisplay *view)
{
    const auto document = view ? view->document() : nullptr;
    m_docInfo->setDocument(document);
    m_security->setDocument(document);
}
