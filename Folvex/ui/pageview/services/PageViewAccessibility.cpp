/*
 * Presents the page view to assistive tools as a tree of interfaces over AccessibleTree, which
 * supplies names, roles, text and bounds. The view's interface answers for the root and creates an
 * element interface the first time one is asked for, then returns the same one for the same
 * element. Elements hold a plain pointer to the view and go back to it for children and screen
 * positions. Positions pass through a callback that maps page space onto the screen, so the tree
 * itself needs no knowledge of scrolling or zoom.
 */
#include "ui/pageview/services/PageViewAccessibility.h"

#include "model/document/RZPDFDocument.h"
#include "ui/pageview/RZPDFDocDisplay.h"

namespace {

using Element = AccessibleTree::Element;

// The three numbers together identify an element: kind 2, page 4, object 7 gives "2/4/7". The
// slashes keep page 1, object 12 apart from page 11, object 2.
QString keyOf(const Element &element)
{
    return QStringLiteral("%1/%2/%3").arg(int(element.kind)).arg(element.page).arg(element.object);
}

// One page, page text or page object of the view.
class ElementAccessible : public QAccessibleInterface, public QAccessibleTextInterface, public QAccessibleActionInterface
{
public:
    ElementAccessible(const PageViewAccessible *view, Element element) : m_view(view), m_element(element) {}

    // The pointer to the view can be plain because the view's destructor deletes its elements.
    bool isValid() const override { return m_view && m_view->isValid(); }
    // No QObject stands behind an element, which is why interfaces are registered and cached by
    // the view.
    QObject *object() const override { return nullptr; }
    QWindow *window() const override { return m_view->window(); }
    QAccessibleInterface *focusChild() const override { return nullptr; }
    // The tree's root is represented by the view's own interface, so an element directly below it,
    // or one without a parent, must answer with that and not with a new element.
    QAccessibleInterface *parent() const override
    {
        const auto up = tree().parent(m_element);
        return !up || up->kind == AccessibleTree::Kind::View ? const_cast<PageViewAccessible *>(m_view)
                                                             : m_view->element(*up);
    }
    int childCount() const override { return int(m_view->shownChildren(m_element).size()); }
    // Indexes count only the children that are shown, the same list that childCount and
    // indexOfChild use, so the three agree.
    QAccessibleInterface *child(int index) const override
    {
        const auto children = m_view->shownChildren(m_element);
        return index >= 0 && index < children.size() ? m_view->element(children.at(index)) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        const auto children = m_view->shownChildren(m_element);
        for (int index = 0; index < children.size(); ++index) {
            // Comparing pointers works because the view hands out one interface per element.
            if (m_view->element(children.at(index)) == child)
                return index;
        }
        return -1;
    }
    QAccessibleInterface *childAt(int x, int y) const override
    {
        for (const Element &each : m_view->shownChildren(m_element)) {
            // Only page objects are hit here; the page's text is passed over, so a point on bare
            // text gives null. Where objects overlap, the first in child order wins.
            if (each.kind == AccessibleTree::Kind::Object && m_view->screenRect(each).contains(x, y))
                return m_view->element(each);
        }
        return nullptr;
    }
    QString text(QAccessible::Text kind) const override
    {
        switch (kind) {
        case QAccessible::Name:
            return tree().name(m_element);
        case QAccessible::Value:
            return tree().value(m_element);
        default:
            return {};
        }
    }
    void setText(QAccessible::Text, const QString &) override {}
    QRect rect() const override { return m_view->screenRect(m_element); }
    QAccessible::Role role() const override { return tree().role(m_element); }
    QAccessible::State state() const override
    {
        QAccessible::State state;
        // Everything is read-only except an object whose role is editable text.
        state.readOnly = m_element.kind != AccessibleTree::Kind::Object || role() != QAccessible::EditableText;
        state.focusable = m_element.kind == AccessibleTree::Kind::Object;
        return state;
    }
    // The class implements both extra interfaces for every element, but each is offered only where
    // it applies: text for a page's text, actions for elements that have action names. Null tells
    // the tool that the element lacks the ability.
    void *interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::TextInterface && m_element.kind == AccessibleTree::Kind::PageText)
            return static_cast<QAccessibleTextInterface *>(this);
        if (type == QAccessible::ActionInterface && !tree().actionNames(m_element).isEmpty())
            return static_cast<QAccessibleActionInterface *>(this);
        return nullptr;
    }

    // Text of a page.
    void selection(int, int *start, int *end) const override { *start = *end = 0; }
    // Selection and caret are not exposed: the queries report none or zero, and the setters do
    // nothing.
    int selectionCount() const override { return 0; }
    void addSelection(int, int) override {}
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}
    int cursorPosition() const override { return 0; }
    void setCursorPosition(int) override {}
    QString text(int start, int end) const override { return tree().text(m_element, start, end); }
    int characterCount() const override { return int(tree().characterCount(m_element)); }
    QRect characterRect(int offset) const override
    {
        // One character is a range of length one, so offset 3 asks for 3 to 4. Bounds that are not
        // valid give an empty rectangle.
        const QRectF bounds = tree().boundsForRange(m_element, offset, offset + 1);
        return bounds.isValid() ? m_view->screenRectOfPageRect(m_element.page, bounds) : QRect();
    }
    int offsetAtPoint(const QPoint &) const override { return -1; }
    void scrollToSubstring(int, int) override {}
    // The whole text is reported as a single run without attributes, whatever offset is asked
    // about.
    QString attributes(int, int *start, int *end) const override
    {
        *start = 0;
        *end = characterCount();
        return {};
    }

    // A button's press.
    QStringList actionNames() const override { return tree().actionNames(m_element); }
    void doAction(const QString &action) override
    {
        // Other action names are ignored, and so is a press while no handler is set.
        if (action == pressAction() && m_view->pressed)
            m_view->pressed(tree().object(m_element));
    }
    QStringList keyBindingsForAction(const QString &) const override { return {}; }

private:
    const AccessibleTree &tree() const { return m_view->tree(); }

    const PageViewAccessible *m_view;
    Element m_element;
};

// Page space of a page of the display onto the screen; empty for a page out of sight.
QRect displayToScreen(const RZPDFDocDisplay &display, qint64 pageIndex, const QRectF &pageRect)
{
    // A page out of sight gets an empty rectangle, which contains no point, so hit tests pass it
    // over.
    if (!display.pagesInSight().contains(pageIndex))
        return {};
    // Three steps: add the page's origin in the view, map to the viewport, then add the viewport's
    // place on the screen. With a page at (20, 1000), a corner at (10, 30) lies at (30, 1030) in
    // the view before the mapping. Aligning rounds outwards, so the result covers the whole shape.
    const QRectF inView = pageRect.translated(display.layout().viewRectForPageNo(pageIndex).topLeft());
    const QRect onViewport = display.viewToViewport().mapRect(inView).toAlignedRect();
    return onViewport.translated(display.viewport()->mapToGlobal(QPoint(0, 0)));
}

// Qt asks each installed factory about any object; null for other classes, or for a display
// without a document, leaves the answer to someone else.
QAccessibleInterface *pageViewFactory(const QString &, QObject *object)
{
    auto *display = qobject_cast<RZPDFDocDisplay *>(object);
    const auto document = display ? display->document() : nullptr;
    if (!document)
        return nullptr;
    return new PageViewAccessible(display, document, [display](qint64 pageIndex, const QRectF &pageRect) {
        return displayToScreen(*display, pageIndex, pageRect);
    });
}

} // namespace

void PageViewAccessible::attach(RZPDFDocDisplay &display)
{
    // A function-local static runs its initialiser once, so the factory is installed by the first
    // display and not again by later ones.
    static const bool installed = [] {
        QAccessible::installFactory(pageViewFactory);
        return true;
    }();
    (void)installed;
    // Qt keeps a widget's interface until the widget goes: the one of the last document is
    // dropped, and the next question makes one for the new document.
    QObject::connect(&display, &RZPDFDocDisplay::documentChanged, &display, [&display] {
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(QAccessible::queryAccessibleInterface(&display)));
    });
}

PageViewAccessible::PageViewAccessible(QWidget *view, const std::shared_ptr<RZPDFDocument> &document,
                                       PageToScreen toScreen)
    : QAccessibleWidget(view, QAccessible::Grouping), m_tree(document), m_toScreen(std::move(toScreen))
{
}

PageViewAccessible::~PageViewAccessible()
{
    // Elements point back at this view and are registered with Qt, so they have to go through Qt's
    // own removal while the view still exists.
    for (const QAccessible::Id id : std::as_const(m_elements))
        QAccessible::deleteAccessibleInterface(id);
}

QList<AccessibleTree::Element> PageViewAccessible::shownChildren(const Element &element) const
{
    QList<Element> children;
    for (qint64 index = 0; index < m_tree.childCount(element); ++index) {
        const Element child = m_tree.child(element, index);
        if (!m_tree.isIgnored(child))
            children.append(child);
    }
    return children;
}

QAccessibleInterface *PageViewAccessible::element(const Element &element) const
{
    const QString key = keyOf(element);
    // The hash keeps Qt's id, not the pointer, and Qt looks the interface up. Creating a second
    // interface for the same element would break the pointer comparisons in indexOfChild.
    if (const auto made = m_elements.constFind(key); made != m_elements.cend())
        return QAccessible::accessibleInterface(*made);
    auto *made = new ElementAccessible(this, element);
    m_elements.insert(key, QAccessible::registerAccessibleInterface(made));
    return made;
}

int PageViewAccessible::childCount() const
{
    // Pages are counted straight from the tree, without the filter for hidden elements; child and
    // indexOfChild use the same unfiltered numbering.
    return int(m_tree.childCount(m_tree.root()));
}

QAccessibleInterface *PageViewAccessible::child(int index) const
{
    return index >= 0 && index < childCount() ? element(m_tree.child(m_tree.root(), index)) : nullptr;
}

int PageViewAccessible::indexOfChild(const QAccessibleInterface *child) const
{
    for (int index = 0; index < childCount(); ++index) {
        if (element(m_tree.child(m_tree.root(), index)) == child)
            return index;
    }
    return -1;
}

QAccessibleInterface *PageViewAccessible::childAt(int x, int y) const
{
    // The later page wins where two pages' rectangles meet.
    QAccessibleInterface *found = nullptr;
    // The loop runs through all pages without stopping at a hit, which is what lets a later one
    // replace an earlier one.
    for (int index = 0; index < childCount(); ++index) {
        const Element page = m_tree.child(m_tree.root(), index);
        if (screenRect(page).contains(x, y))
            found = element(page);
    }
    return found;
}

QRect PageViewAccessible::screenRect(const Element &element) const
{
    return screenRectOfPageRect(element.page, m_tree.bounds(element));
}
