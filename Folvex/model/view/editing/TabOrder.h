#pragma once

#include <QList>
#include <memory>

class RZPDFImprint;
class RZPDFPage;

// The order in which Tab walks a page's form fields. A page's fields go in the order of its
// objects, unless the page asks for rows (/Tabs /R: top to bottom, left to right within a row)
// or columns (/Tabs /C: left to right, top to bottom within a column). Resetting the tab order
// sorts the fields into rows in the page's object list itself. Main thread.
class TabOrder
{
public:
    TabOrder() = delete;
    using List = QList<std::shared_ptr<RZPDFImprint>>;

    // Tops (bounds' upper edges, y up) this close are one row.
    static constexpr float kRowTolerance = 3.0f;

    // Reading order: fields whose tops are within the tolerance are one row, ordered left to
    // right; otherwise the higher one comes first.
    static bool readsBefore(const RZPDFImprint &a, const RZPDFImprint &b);
    // Text, button and choice fields sorted into reading order at the end of the list, after
    // every other object, whose order stays; signature fields stay where they are.
    static List withFieldsInReadingOrder(const List &list);
    // A field that takes the keyboard: a form field that is neither read-only nor hidden on
    // screen.
    static bool isFocusable(const RZPDFImprint &object);
    // The page's focusable fields in the order Tab walks them.
    static List focusableFields(RZPDFPage &page);
};
