/*
 * Runs an action and the actions chained after it, reporting each one as it goes. perform walks
 * the chain and hands each action to runOne, which passes printing, form submission and scripts to
 * the host's callbacks and hiding to performHide, the one that changes the document. Callbacks and
 * the report may be left unset, and the step is then passed over. The document is held by
 * reference and must outlive the runner.
 */
#include "services/pageview/ActionRunner.h"

#include "model/document/RZPDFDocument.h"
#include "model/imprints/RZPDFImprint.h"

#include <QBPDFKit/annotations/QBPDFAnnotation.h>
#include <QBPDFKit/annotations/QBPDFAnnotationWidget.h>
#include <QBPDFKit/document/QBPDFDocument.h>
#include <QBPDFKit/navigation/QBPDFAction.h>
#include <QBPDFKit/objects/QBPDFObjectArray.h>
#include <QBPDFKit/objects/QBPDFObjectBoolean.h>
#include <QBPDFKit/objects/QBPDFObjectDictionary.h>
#include <QBPDFKit/objects/QBPDFObjectName.h>
#include <QBPDFKit/objects/QBPDFObjectReference.h>
#include <QBPDFKit/objects/QBPDFObjectString.h>

#include <QSet>

using namespace Qt::StringLiterals;

namespace {

// The Hidden flag's bit, counted from 1.
constexpr int kHiddenBit = 2;

// One annotation to hide or show, never null as both branches of targetsOf test it, with the name
// used in the report.
struct Target
{
    std::shared_ptr<QBPDFAnnotation> annotation;
    QString name;
};

// Widgets without a field name and other annotations are reported by reference, "12 0 R" for
// object 12.
QString nameOf(const QBPDFAnnotation &annotation, quint32 number)
{
    const auto *widget = dynamic_cast<const QBPDFAnnotationWidget *>(&annotation);
    return widget && !widget->fieldName().isEmpty() ? widget->fieldName() : u"%1 0 R"_s.arg(number);
}

// The annotations one element of T names.
QList<Target> targetsOf(const QBPDFObjectPtr &element, const RZPDFDocument &document)
{
    // A reference gives at most one target, while a field name gives one for each of its widgets:
    // a field with three widgets adds three targets of the same name. A null element or one of
    // another type leaves the list empty.
    QList<Target> targets;
    if (const auto reference = std::dynamic_pointer_cast<QBPDFObjectReference>(element)) {
        const auto pdf = document.pdfDocument();
        if (const auto annotation = pdf ? pdf->annotationWithObjectNumber(reference->objectNumber()) : nullptr)
            targets.append({annotation, nameOf(*annotation, reference->objectNumber())});
    } else if (std::dynamic_pointer_cast<QBPDFObjectString>(element)) {
        const QString name = element->stringValue();
        for (const auto &widget : document.widgetsNamed(name))
            if (const auto annotation = std::dynamic_pointer_cast<QBPDFAnnotation>(widget->pdfImprint()))
                targets.append({annotation, name});
    }
    return targets;
}

} // namespace

ActionRunner::ActionRunner(RZPDFDocument &document, Host host, Report report)
    : m_document(document), m_host(std::move(host)), m_report(std::move(report))
{
}

void ActionRunner::say(const QString &line) const
{
    if (m_report)
        m_report(line);
}

void ActionRunner::perform(const std::shared_ptr<QBPDFAction> &action, const std::shared_ptr<RZPDFImprint> &object)
{
    // Depth first as the chain is written, each action dictionary once.
    struct Pending
    {
        std::shared_ptr<QBPDFAction> action;
        int depth;
    };
    // An explicit stack instead of recursion, so both limits are checked in one place.
    QList<Pending> stack{{action, 0}};
    QSet<const void *> visited;
    int run = 0;
    while (!stack.isEmpty() && run < kMaxActions) {
        const Pending next = stack.takeLast();
        // The first action has depth 0, so depths 0 to 31 run and an action at depth 32 is dropped
        // together with its chain.
        if (!next.action || next.depth >= kMaxDepth)
            continue;
        // The dictionary identifies the action, so two action objects over the same dictionary
        // count as one; the object's own address serves when there is none.
        const void *identity = next.action->dictionary() ? static_cast<const void *>(next.action->dictionary().get())
                                                         : static_cast<const void *>(next.action.get());
        if (visited.contains(identity))
            continue;
        // Marked before it runs and before its chain is pushed, so a chain that leads back here
        // stops. Skipped actions do not count towards kMaxActions.
        visited.insert(identity);
        ++run;
        runOne(*next.action, object);
        const auto chained = next.action->nextActions().value_or(QList<std::shared_ptr<QBPDFAction>>());
        // Pushed backwards because the stack is taken from its end: for a Next of B, C, B is taken
        // first and its own chain runs before C.
        for (auto it = chained.crbegin(); it != chained.crend(); ++it)
            stack.append({*it, next.depth + 1});
    }
}

void ActionRunner::runOne(const QBPDFAction &action, const std::shared_ptr<RZPDFImprint> &object)
{
    // Reported before the effect and for kinds that do nothing, so "ran" precedes the lines of the
    // targets.
    say(u"ran "_s + QBPDFActionStringForType(action.actionType()));
    switch (action.actionType()) {
    case QBPDFActionTypeHide:
        performHide(action);
        break;
    case QBPDFActionTypeNamed:
        if (action.name() && action.name()->stringValue() == u"Print"_s && m_host.print)
            m_host.print();
        break;
    case QBPDFActionTypeSubmitForm:
        if (m_host.submit)
            m_host.submit(object);
        break;
    case QBPDFActionTypeJavaScript:
        if (m_host.runScript && !action.javaScriptCode().isEmpty())
            m_host.runScript(action.javaScriptCode());
        break;
    default:
        break;
    }
}

void ActionRunner::performHide(const QBPDFAction &action)
{
    const auto dictionary = action.dictionary();
    if (!dictionary)
        return;
    // Taken unresolved because targetsOf needs the reference's object number. It is resolved just
    // to see whether it is an array; otherwise T itself becomes the single element, and a missing
    // T yields no targets.
    const QBPDFObjectPtr t = dictionary->storedObject(u"T"_s);
    const auto array = std::dynamic_pointer_cast<QBPDFObjectArray>(t ? t->resolvedObject() : nullptr);
    const QBPDFArrayList elements = array ? array->arrayValue() : QBPDFArrayList{t};
    const auto h = std::dynamic_pointer_cast<QBPDFObjectBoolean>(dictionary->object(u"H"_s));
    // A missing H, or one that is not a boolean, hides.
    const bool hide = !h || h->boolValue();
    bool changed = false;
    for (const QBPDFObjectPtr &element : elements) {
        for (const Target &target : targetsOf(element, m_document)) {
            target.annotation->setFlag(kHiddenBit, hide);
            say((hide ? u"hidden "_s : u"shown "_s) + target.name);
            changed = true;
        }
    }
    // Once after all targets, and only if one was found; a target that already had the wanted flag
    // counts as well.
    if (changed) {
        m_document.setDocumentEdited(true);
        if (m_host.redraw)
            m_host.redraw();
    }
}
