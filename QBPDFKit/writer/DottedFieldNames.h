#pragma once

#include <QBPDFKit/objects/QBPDFObjectTypes.h>

#include <QHash>
#include <QSet>

namespace qbpdf {

class ObjectCollection;

// Gives fields new to the form whose full names hold dots ("a.b.c") the parent fields their
// names call for: the field keeps the last part as its own name and goes below the field named
// by the rest, which is the form's field of that full name when it has one, else made (with its
// own parents) and shared by the later fields below it. Fields of the form's tree as read stay
// where they are. One save, one thread.
class DottedFieldNames
{
public:
    DottedFieldNames(std::shared_ptr<QBPDFDocument> document, ObjectCollection &objects);

    // Places `field`, a numbered field dictionary whose full name is `fullName`, when it is new
    // to the form (no parent, not in the form's tree) and its name holds dots. A name with an
    // empty part, or one below a field that holds widgets, is left whole on the field.
    void place(const std::shared_ptr<QBPDFObjectDictionary> &field, const QString &fullName);
    // The form's field of that full name as read, or one placed here; none without.
    std::shared_ptr<QBPDFObjectDictionary> field(const QString &fullName);
    // Whether `dictionary` is one of the form's tree as read.
    bool inForm(const std::shared_ptr<QBPDFObjectDictionary> &dictionary);
    // A field that may have fields below it: neither a widget itself nor the field of widgets
    // (kids without a name of their own; a named widget kid is a field).
    static bool holdsFields(const std::shared_ptr<QBPDFObjectDictionary> &field);

private:
    // The form's fields by full name (the first of each name) and the dictionaries of its tree.
    void indexForm();
    static void keepWhole(const std::shared_ptr<QBPDFObjectDictionary> &field, const QString &fullName);
    void link(const std::shared_ptr<QBPDFObjectDictionary> &child, const std::shared_ptr<QBPDFObjectDictionary> &parent,
              const QString &partialName);

    std::shared_ptr<QBPDFDocument> m_document;
    ObjectCollection &m_objects;
    bool m_indexed = false;
    QHash<QString, std::shared_ptr<QBPDFObjectDictionary>> m_fields;
    // Numbers of the dictionaries of the form's tree as read.
    QSet<quint32> m_formNumbers;
};

}
