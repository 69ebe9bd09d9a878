#pragma once

#include <QBPDFKit/objects/QBPDFObjectTypes.h>

#include <QList>
#include <QSet>

class QBPDFAnnotationWidget;

namespace qbpdf {

class ObjectCollection;

// Prepares the interactive form for a save from the document's widgets. The field tree as read
// stays (its inherited entries, scripts and formats are the form's); the widgets' current
// field attributes are written into their field dictionaries, and the form's "Fields" and the
// "Kids" of the fields are rebuilt from the widgets on the pages, so fields whose widgets left
// the document leave the form and new fields join it. One save, one thread.
class FormOutput
{
public:
    FormOutput(std::shared_ptr<QBPDFDocument> document, ObjectCollection &objects);

    // Before the pages are written: each named widget's field entries into its field dictionary,
    // then the widgets new to the form given their fields (NewWidgetFields).
    void storeFieldValues();
    // After the pages are written: the form dictionary of `catalog` (made when there are
    // fields and none) with the rebuilt "Fields", its calculation order kept to the fields
    // left, no "XFA", no "NeedAppearances" once every widget's look is written, and
    // "SigFlags" 3 when the document was signed.
    void writeForm(QBPDFDictionaryMap &catalog, bool digitallySigned);

private:
    void storeFieldValues(const std::shared_ptr<QBPDFAnnotationWidget> &widget);
    // The field tree's dictionaries that lead to a widget, and the roots among them in order.
    void surveyTree();
    void surveyWidget(const std::shared_ptr<QBPDFObjectDictionary> &widget);
    // Whether the widget's normal look is written and shows its current value.
    bool lookWritten(const std::shared_ptr<QBPDFObjectDictionary> &widget,
                     const QList<std::shared_ptr<QBPDFObjectDictionary>> &chain) const;
    void pruneKids();
    QBPDFArrayList rebuiltFields(const std::shared_ptr<QBPDFObjectDictionary> &form) const;

    std::shared_ptr<QBPDFDocument> m_document;
    ObjectCollection &m_objects;
    QList<std::shared_ptr<QBPDFAnnotationWidget>> m_widgets;
    bool m_hadForm = false;
    // Widgets whose look this program drew, and whether every widget of the form has its look.
    QSet<const void *> m_drawnWidgets;
    bool m_everyLookWritten = true;
    QSet<const void *> m_live;
    QList<std::shared_ptr<QBPDFObjectDictionary>> m_liveFields;
    QList<std::shared_ptr<QBPDFObjectDictionary>> m_roots;
    QSet<const void *> m_rootSet;
    // Widgets without a name and without a field above them: fields of the form only where the
    // form lists them already.
    QSet<const void *> m_unnamedWidgets;
};

}
