/*
 * Moves form fields along with pages that are copied from one document to another. `carry` starts
 * from the widgets on the pages that already have a copy in the translation table, climbs to their
 * parent fields, copies those, links the copies to each other and gathers a reduced "AcroForm" for
 * them. placeInto then sets that form into the destination or merges it with the form there. The
 * lists filled by takeChain belong to one `carry`, while m_forms grows from call to call, so
 * placeInto has to come after the calls whose fields it should place.
 */
#include "annotations/FieldTransfer.h"

#include "annotations/FieldChain.h"
#include "annotations/WidgetDictionary.h"
#include "support/Log.h"

#include <QBPDFKit/document/QBPDFDocument.h>
#include <QBPDFKit/objects/QBPDFObjectArray.h>
#include <QBPDFKit/objects/QBPDFObjectDictionary.h>
#include <QBPDFKit/objects/QBPDFObjectReference.h>
#include <QBPDFKit/objects/QBPDFObjectString.h>

#include <QHash>

using namespace Qt::StringLiterals;

namespace qbpdf {

namespace {

// The form's entries that hold for its fields wherever they are; "Fields" and "CO" are cut to
// the fields that move, "XFA" would describe the whole form.
const QStringList kFormEntries = {u"DA"_s, u"DR"_s, u"NeedAppearances"_s, u"Q"_s, u"SigFlags"_s};

// A "Parent" can lead into the page tree instead of to a field. takeChain stops there, or pages
// would be copied as if they were fields.
bool isPageTreeNode(const std::shared_ptr<QBPDFObjectDictionary> &dictionary)
{
    const QString type = QBPDFStringValueOf(dictionary->object(u"Type"_s));
    return type == u"Page"_s || type == u"Pages"_s;
}

const void *identity(const QBPDFObjectPtr &object)
{
    // Compares by the resolved object's address, so a reference and the object it leads to count
    // as the same.
    const QBPDFObjectPtr resolved = object ? object->resolvedObject() : nullptr;
    return resolved.get();
}

// `into` given the entries of `from` it lacks, one level down in the resource dictionaries.
void joinResources(const std::shared_ptr<QBPDFObjectDictionary> &into, const std::shared_ptr<QBPDFObjectDictionary> &from)
{
    const auto dictionaryOf = [](const QBPDFObjectPtr &value) {
        const QBPDFObjectPtr resolved = value ? value->resolvedObject() : nullptr;
        return resolved ? resolved->asDictionary() : nullptr;
    };
    // What `into` has wins. If both have a "Font" dictionary with "Helv" and `from` also has
    // "Cour", just "Cour" is added. A key present in both that is not a dictionary on both sides
    // stays as it is.
    for (const auto &[key, value] : from->dictionaryValue().asKeyValueRange()) {
        const auto mine = dictionaryOf(into->object(key));
        const auto theirs = dictionaryOf(value);
        if (!into->object(key))
            into->setObject(key, value);
        else if (mine && theirs)
            for (const auto &[name, entry] : theirs->dictionaryValue().asKeyValueRange())
                if (!mine->object(name))
                    mine->setObject(name, entry);
    }
}

// The name without its trailing digits, of which one character at least stays.
QString baseName(const QString &name)
{
    // "Text12" gives "Text", and "2024" gives "2", so a name made of digits does not become empty.
    qsizetype end = name.size();
    while (end > 1 && name.at(end - 1).isDigit())
        --end;
    return name.left(end);
}

QStringList rootNames(const std::shared_ptr<QBPDFObjectDictionary> &form)
{
    const auto fields = form->arrayFor(u"Fields"_s);
    QStringList names;
    for (const QBPDFObjectPtr &entry : fields ? fields->arrayValue() : QBPDFArrayList())
        if (const auto field = entry ? entry->resolvedDictionary() : nullptr)
            names.append(fieldText(field->object(u"T"_s)));
    return names;
}

// A carried field named like one of the form's would merge with it: it takes its base name and
// the lowest number from 1 that is free; carried fields that shared a name share the new one.
void renameClashingRoots(const std::shared_ptr<QBPDFObjectDictionary> &form, const QBPDFObjectPtr &carriedFields)
{
    const QStringList present = rootNames(form);
    QSet<QString> inUse(present.cbegin(), present.cend());
    QHash<QString, QString> renamed;
    const auto fields = carriedFields ? carriedFields->resolvedObject()->asArray() : nullptr;
    for (const QBPDFObjectPtr &entry : fields ? fields->arrayValue() : QBPDFArrayList()) {
        const auto field = entry ? entry->resolvedDictionary() : nullptr;
        const QString name = field ? fieldText(field->object(u"T"_s)) : QString();
        if (name.isEmpty() || (!inUse.contains(name) && !renamed.contains(name)))
            continue;
        // The first clash creates an empty entry here, which is the sign that a name is still to
        // be found. Later fields with the same old name find it filled and reuse it.
        QString &newName = renamed[name];
        if (newName.isEmpty()) {
            const QString base = baseName(name);
            // The condition itself assigns the candidate. With "Name1" and "Name2" in the form, a
            // carried "Name1" tries both and ends as "Name3". That name then counts as used, so a
            // carried field already called "Name3" would have to move on to "Name4".
            for (int n = 1; inUse.contains(newName = base + QString::number(n)); ++n) { }
            inUse.insert(newName);
        }
        field->setObject(u"T"_s, QBPDFMakeString(newName));
    }
}

void appendTo(const std::shared_ptr<QBPDFObjectDictionary> &form, const QString &key, const QBPDFObjectPtr &more)
{
    const auto added = more ? more->resolvedObject()->asArray() : nullptr;
    if (!added)
        return;
    const auto present = form->arrayFor(key);
    // The entries are gathered in a new array that replaces the old one, which also covers a form
    // that has no such key yet.
    QBPDFArrayList entries = present ? present->arrayValue() : QBPDFArrayList();
    entries.append(added->arrayValue());
    form->setObject(key, QBPDFMakeArray(entries));
}

}

FieldTransfer::FieldTransfer(ObjectTranslation::Table &table, Copy copy, Walk walk)
    : m_table(table), m_copy(std::move(copy)), m_walk(std::move(walk))
{
}

void FieldTransfer::carry(const QBPDFDocument &source, const QList<std::shared_ptr<QBPDFObjectDictionary>> &pages)
{
    // These lists describe one call. What an earlier call left in them would be linked and listed
    // again.
    m_moving.clear();
    m_fields.clear();
    m_roots.clear();
    m_parents.clear();
    m_parentless.clear();
    for (const auto &page : pages) {
        const auto annotations = page->arrayFor(u"Annots"_s);
        for (const QBPDFObjectPtr &entry : annotations ? annotations->arrayValue() : QBPDFArrayList()) {
            // A widget without a copy in the table does not move, so its fields are not taken on
            // its account.
            const auto widget = entry ? entry->resolvedDictionary() : nullptr;
            if (widget && isWidgetDictionary(widget) && m_table.translation(widget))
                takeChain(widget);
        }
    }
    // The order matters: the parents are copied and entered into the table first, because
    // linkCopies looks up both ends of each link there. The walk comes after the linking, so the
    // copies it is given already lead to other copies.
    QBPDFArrayList copiedFields;
    for (const auto &field : std::as_const(m_fields))
        copiedFields.append(copiedField(field));
    linkCopies();
    for (const QBPDFObjectPtr &field : std::as_const(copiedFields))
        m_walk(field, source);
    // Fields without a form (widgets and their trees on the pages alone) move without one.
    const auto catalog = source.rootObject();
    const auto form = catalog ? catalog->dictionaryFor(u"AcroForm"_s) : nullptr;
    if (!form || m_moving.isEmpty())
        return;
    QBPDFDictionaryMap entries;
    for (const QString &key : kFormEntries)
        if (const QBPDFObjectPtr value = form->object(key))
            entries.insert(key, value);
    // The roots in the source's "Fields" keep their order. The set of their addresses then shows
    // which of the roots reached from widgets the source did not list, and these are added at the
    // end.
    QBPDFArrayList fields = translated(form->object(u"Fields"_s));
    QSet<const void *> listed;
    for (const QBPDFObjectPtr &field : std::as_const(fields))
        listed.insert(identity(field));
    for (const auto &root : std::as_const(m_roots))
        if (const QBPDFObjectPtr copy = m_table.translation(root); !listed.contains(copy.get()))
            fields.append(QBPDFMakeReference(copy));
    entries.insert(u"Fields"_s, QBPDFMakeArray(fields));
    if (const QBPDFArrayList order = translated(form->object(u"CO"_s)); !order.isEmpty())
        entries.insert(u"CO"_s, QBPDFMakeArray(order));
    const QBPDFObjectPtr copy = m_copy(QBPDFMakeDictionary(entries));
    m_walk(copy, source);
    m_forms.append(copy);
}

void FieldTransfer::takeChain(const std::shared_ptr<QBPDFObjectDictionary> &widget)
{
    m_moving.insert(widget.get());
    const auto chain = fieldChain(widget);
    // Counts the dictionaries that move, the widget included. The climb ends at a page tree node
    // or at a parent with object number 0, which is no indirect object a reference could lead to.
    // For a widget, its field and a root field the count is 3, and `top` is the root.
    qsizetype end = 1;
    while (end < chain.size() && !isPageTreeNode(chain.at(end)) && chain.at(end)->objectNumber() != 0)
        ++end;
    const auto top = chain.at(end - 1);
    // A parent that cannot be read leaves the field where the tree ends; it is not taken.
    if (top->object(u"Parent"_s) && end == chain.size() && !top->dictionaryFor(u"Parent"_s) && !m_loggedMissingParent) {
        logLine(u"A form field's parent is missing; its fields are kept without it"_s);
        // `carry` does not reset this, so the message appears once for this object, however many
        // calls are made.
        m_loggedMissingParent = true;
    }
    if (end == 1 && widget->object(u"Parent"_s))
        m_parentless.append(widget);
    for (qsizetype index = 1; index < end; ++index) {
        // The link is noted before the check, since a child needs it even if its parent was taken
        // earlier. With two widgets below one field, the first takes the field and the second adds
        // just its own link. The return then skips the ancestors, which came along with the first,
        // and keeps the root from being listed twice.
        m_parents.append({chain.at(index - 1), chain.at(index)});
        if (m_moving.contains(chain.at(index).get()))
            return;
        m_moving.insert(chain.at(index).get());
        m_fields.append(chain.at(index));
    }
    if (end > 1)
        m_roots.append(top);
}

QBPDFObjectPtr FieldTransfer::copiedField(const std::shared_ptr<QBPDFObjectDictionary> &field)
{
    // An object already copied keeps that copy; a second one would split the links between the
    // two.
    if (const QBPDFObjectPtr taken = m_table.translation(field))
        return taken;
    const QBPDFObjectPtr copy = m_copy(field);
    m_table.enter(field, copy);
    return copy;
}

// The copies' /Parent and /Kids lead to copies only: a field keeps the kids that move, and the
// field at the top of what moves, or a widget whose parent could not be read, has no /Parent.
void FieldTransfer::linkCopies()
{
    // Copies start with the source's "Kids" and "Parent". Both are replaced here, and the parent
    // links are set last, because this loop would remove them again. A field that gets no link
    // afterwards is the top of its tree.
    for (const auto &field : std::as_const(m_fields)) {
        const auto copy = m_table.translation(field)->asDictionary();
        copy->setObject(u"Kids"_s, QBPDFMakeArray(translated(field->object(u"Kids"_s))));
        copy->setObject(u"Parent"_s, nullptr);
    }
    // A /Parent left would lead to whatever has its number in the destination.
    for (const auto &widget : std::as_const(m_parentless))
        m_table.translation(widget)->asDictionary()->setObject(u"Parent"_s, nullptr);
    for (const auto &[child, parent] : std::as_const(m_parents))
        m_table.translation(child)->asDictionary()->setObject(u"Parent"_s, QBPDFMakeReference(m_table.translation(parent)));
}

// The copies of the entries of `list` that move, in order.
QBPDFArrayList FieldTransfer::translated(const QBPDFObjectPtr &list) const
{
    const auto array = list ? list->resolvedObject()->asArray() : nullptr;
    QBPDFArrayList entries;
    for (const QBPDFObjectPtr &entry : array ? array->arrayValue() : QBPDFArrayList()) {
        const QBPDFObjectPtr original = entry ? entry->resolvedObject() : nullptr;
        // Having a copy is not enough: the object must also be among those taken in this call.
        // From kids a, b and c of which a and c move, the result is references to the copies of a
        // and c.
        const QBPDFObjectPtr copy = original && m_moving.contains(original.get()) ? m_table.translation(original) : nullptr;
        if (copy)
            entries.append(QBPDFMakeReference(copy));
    }
    return entries;
}

void FieldTransfer::placeInto(QBPDFDocument &destination) const
{
    const auto catalog = destination.rootObject();
    if (!catalog)
        return;
    for (const QBPDFObjectPtr &carried : m_forms) {
        // Looked up anew for each carried form: when the destination has none, the first one
        // carried becomes its form and the next ones are merged into that.
        const auto form = catalog->dictionaryFor(u"AcroForm"_s);
        if (!form) {
            catalog->setObject(u"AcroForm"_s, QBPDFMakeReference(carried));
            continue;
        }
        const auto entries = carried->asDictionary();
        // Must come before the fields are appended. Afterwards the carried names would be found in
        // the form itself, and each of them would seem to clash.
        renameClashingRoots(form, entries->object(u"Fields"_s));
        appendTo(form, u"Fields"_s, entries->object(u"Fields"_s));
        appendTo(form, u"CO"_s, entries->object(u"CO"_s));
        for (const QString &key : kFormEntries) {
            // The destination's own settings win, so a carried default counts just where the form
            // has none.
            if (!form->object(key))
                form->setObject(key, entries->object(key));
        }
        const auto resources = entries->dictionaryFor(u"DR"_s);
        // If the form had no "DR", the loop above has just given it the carried one. Both pointers
        // are then the same, and there is nothing to join.
        if (const auto present = form->dictionaryFor(u"DR"_s); resources && present && present != resources)
            joinResources(present, resources);
    }
}

} // namespace qbpdf

namespace {
// Runs when the library is loaded, as the initialiser of a constant, and registers the factory
// through which FormTransfer users get a FieldTransfer without naming this class. The value itself
// has no use beyond making the lambda run.
[[maybe_unused]] const bool g_installed = [] {
    qbpdf::Installed<qbpdf::FormTransfer::Make>::toInstall() = [](qbpdf::ObjectTranslation::Table &table,
                                                                  qbpdf::FormTransfer::Copy copy, qbpdf::FormTransfer::Walk walk)
        -> std::unique_ptr<qbpdf::FormTransfer> {
        return std::make_unique<qbpdf::FieldTransfer>(table, std::move(copy), std::move(walk));
    };
    return true;
}();
}
