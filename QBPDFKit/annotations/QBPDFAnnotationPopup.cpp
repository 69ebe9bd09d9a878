/*
 * Builds popup annotation dictionaries and keeps the two-way link between a popup and the
 * annotation it belongs to. setParent records the link in the members, writes it to the Parent
 * entry and then calls setPopup on the parent, so both sides know of each other. The open state
 * has no member of its own: isOpen and setOpen work on the dictionary directly.
 */
#include <QBPDFKit/annotations/QBPDFAnnotationPopup.h>

#include <QBPDFKit/objects/QBPDFObjectBoolean.h>
#include <QBPDFKit/objects/QBPDFObjectDictionary.h>
#include <QBPDFKit/objects/QBPDFObjectInteger.h>
#include <QBPDFKit/objects/QBPDFObjectName.h>
#include <QBPDFKit/objects/QBPDFObjectReference.h>
#include "support/Log.h"

using namespace Qt::StringLiterals;

std::shared_ptr<QBPDFAnnotationPopup> QBPDFAnnotationPopup::annotationWithDictionary(
    const std::shared_ptr<QBPDFObjectDictionary> &dictionary, const std::shared_ptr<QBPDFPage> &page)
{
    return make<QBPDFAnnotationPopup>(dictionary, page);
}

std::shared_ptr<QBPDFAnnotationPopup> QBPDFAnnotationPopup::annotationWithRect(
    const QRectF &rect, quint32 flags, bool open, const std::shared_ptr<QBPDFPage> &page,
    const std::shared_ptr<QBPDFAnnotation> &parent)
{
    const auto dictionary = QBPDFMakeDictionary({{u"F"_s, QBPDFMakeInteger(flags)},
                                                 {u"Open"_s, QBPDFMakeBoolean(open)},
                                                 {u"Subtype"_s, QBPDFMakeName(u"Popup"_s)},
                                                 {u"Type"_s, QBPDFMakeName(u"Annot"_s)}});
    auto popup = make<QBPDFAnnotationPopup>(dictionary, page);
    popup->setLocation(rect.topLeft());
    popup->setSize(rect.size());
    popup->setParent(parent);
    return popup;
}

std::shared_ptr<QBPDFAnnotation> QBPDFAnnotationPopup::newInstance() const
{
    return std::shared_ptr<QBPDFAnnotation>(new QBPDFAnnotationPopup);
}

// The popup must already be owned by a shared_ptr, because shared_from_this is used to hand it to
// the parent. A null parent clears the members and the entry and returns before that step.
void QBPDFAnnotationPopup::setParent(const std::shared_ptr<QBPDFAnnotation> &parent)
{
    m_parent = parent;
    if (!parent) {
        m_parentReference.reset();
        annotDict()->setObject(u"Parent"_s, nullptr);
        return;
    }
    m_parentReference = QBPDFMakeReference(parent->annotDict());
    annotDict()->setObject(u"Parent"_s, m_parentReference);
    parent->setPopup(std::static_pointer_cast<QBPDFAnnotationPopup>(shared_from_this()));
}

// When the parent passed to setParent is itself a popup, its setPopup call ends here with a log
// line and no link back.
void QBPDFAnnotationPopup::setPopup(const std::shared_ptr<QBPDFAnnotationPopup> &popup)
{
    qbpdf::logLine(u"Popup object %1 cannot be linked to other popup (%2)."_s.arg(
        annotDict()->objectID(), popup ? popup->annotDict()->objectID() : u"(null)"_s));
}

bool QBPDFAnnotationPopup::isOpen() const
{
    return annotDict()->booleanFor(u"Open"_s).value_or(false);
}

void QBPDFAnnotationPopup::setOpen(bool open)
{
    annotDict()->setObject(u"Open"_s, QBPDFMakeBoolean(open));
}

std::shared_ptr<QBPDFAnnotation> QBPDFAnnotationPopup::copy() const
{
    auto copied = std::static_pointer_cast<QBPDFAnnotationPopup>(QBPDFAnnotation::copy());
    // The fields are set directly because setParent would also call setPopup on the shared parent,
    // offering it the copy as its popup.
    copied->m_parent = m_parent;
    copied->m_parentReference = m_parentReference;
    return copied;
}
