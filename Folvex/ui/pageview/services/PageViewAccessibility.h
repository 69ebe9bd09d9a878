#pragma once

#include "services/pageview/AccessibleTree.h"

#include <QAccessibleWidget>
#include <QHash>
#include <functional>
#include <memory>

class RZPDFDocument;
class RZPDFDocDisplay;
class RZPDFImprint;

// Where the view shows a page's rectangle, on screen; an empty rectangle for a page not shown.
using PageToScreen = std::function<QRect(qint64 pageIndex, const QRectF &pageRect)>;

// The page view as assistive tools meet it (through Qt's bridge to AT-SPI): a group of one
// element per page, each holding the page's text and its objects as AccessibleTree describes
// them. Elements hidden by the document's permissions are left out of their page. The view's
// interface owns the element interfaces it hands out and removes them with itself.
class PageViewAccessible : public QAccessibleWidget
{
public:
    PageViewAccessible(QWidget *view, const std::shared_ptr<RZPDFDocument> &document, PageToScreen toScreen);
    ~PageViewAccessible() override;

    // Assistive tools meet the display through this interface, made anew for each document
    // it shows.
    static void attach(RZPDFDocDisplay &display);

    int childCount() const override;
    QAccessibleInterface *child(int index) const override;
    int indexOfChild(const QAccessibleInterface *child) const override;
    QAccessibleInterface *childAt(int x, int y) const override;

    // The interface of an element, made on first demand.
    QAccessibleInterface *element(const AccessibleTree::Element &element) const;
    // The children an element shows: those its permissions do not hide.
    QList<AccessibleTree::Element> shownChildren(const AccessibleTree::Element &element) const;
    const AccessibleTree &tree() const { return m_tree; }
    QRect screenRect(const AccessibleTree::Element &element) const;
    QRect screenRectOfPageRect(qint64 pageIndex, const QRectF &rect) const
    {
        return m_toScreen ? m_toScreen(pageIndex, rect) : QRect();
    }
    // A button's press, handed to the view.
    std::function<void(const std::shared_ptr<RZPDFImprint> &)> pressed;

private:
    AccessibleTree m_tree;
    PageToScreen m_toScreen;
    mutable QHash<QString, QAccessible::Id> m_elements;
};
