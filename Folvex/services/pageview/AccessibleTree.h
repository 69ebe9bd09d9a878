#pragma once

#include <QAccessible>
#include <QList>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <memory>
#include <optional>

class RZPDFDocument;
class RZPDFImprint;
class RZPDFPage;

// What assistive tools see of a document's pages: the page view (a group) holds one group per
// page; a page holds its text (static text) and one element per page object, form fields with
// their titles, roles and values. Form fields are always shown; the page text and the other
// objects only while the document allows extracting content for accessibility. Elements are
// made on demand from their address, so a document of many pages costs nothing until asked.
// Rectangles and points are in the page's own space, where the page objects live: the visible
// box starting at the origin, y up; the view converts them. Main thread.
class AccessibleTree
{
public:
    enum class Kind { View, Page, PageText, Object };
    // An element's address: the page (from 0) and the object's index in the page's list.
    struct Element
    {
        Kind kind = Kind::View;
        qint64 page = -1;
        qint64 object = -1;
        friend bool operator==(const Element &, const Element &) = default;
    };
    // Bit 10 of the permissions: extracting text and graphics for accessibility.
    static constexpr quint32 kAccessibilityExtraction = 1u << 9;

    explicit AccessibleTree(const std::shared_ptr<RZPDFDocument> &document);

    Element root() const { return {}; }
    qint64 childCount(const Element &element) const;
    Element child(const Element &element, qint64 index) const;
    std::optional<Element> parent(const Element &element) const;
    // The page's object under the point, else its text; the view's page under the point is the
    // view's to find.
    std::optional<Element> childAt(const Element &page, QPointF point) const;

    QAccessible::Role role(const Element &element) const;
    // The role's name as Qt spells it ("EditableText", "StaticText").
    static QString roleName(QAccessible::Role role);
    QString name(const Element &element) const;
    QString value(const Element &element) const;
    QRectF bounds(const Element &element) const;
    bool isIgnored(const Element &element) const;
    // A button's press; none for other elements.
    QStringList actionNames(const Element &element) const;

    // Text of a page's text element.
    qint64 characterCount(const Element &text) const;
    QString text(const Element &text, qint64 start, qint64 end) const;
    // The range's bounds on the page; the null rectangle for none.
    QRectF boundsForRange(const Element &text, qint64 start, qint64 end) const;

    bool allowsAccessibilityExtraction() const;
    std::shared_ptr<RZPDFPage> page(const Element &element) const;
    std::shared_ptr<RZPDFImprint> object(const Element &element) const;

private:
    std::shared_ptr<RZPDFDocument> m_document;
};
