// The page's form operations over its page objects; the document runs them page by page.
#include "model/page/RZPDFPage.h"

#include "model/forms/RZPDFFormField.h"
#include "model/imprints/RZPDFImprint.h"
#include "platform/MainThread.h"

#include <QHash>
#include <QSet>

namespace {

// Null for a page object that is not a form field, so callers test the result before using it.
RZPDFFormField *formFieldOf(const std::shared_ptr<RZPDFImprint> &imprint)
{
    return dynamic_cast<RZPDFFormField *>(imprint.get());
}

// A string of only white space and line ends is no value; any other kind of value is one.
bool isFilled(const std::optional<QVariant> &value)
{
    if (!value)
        return false;
    // For example, "  \n" trims to nothing and is unfilled, while a boolean false goes past this
    // test and counts as filled.
    if (value->typeId() == QMetaType::QString)
        return !value->toString().trimmed().isEmpty();
    return true;
}

} // namespace

void RZPDFPage::resetForm()
{
    FOLVEX_ASSERT_MAIN_THREAD();
    if (!hasImprints())
        return;
    for (const auto &imprint : *imprints()) {
        if (RZPDFFormField *field = formFieldOf(imprint))
            field->resetForm();
    }
}

void RZPDFPage::setFieldName(const QString &name, const QString &value)
{
    FOLVEX_ASSERT_MAIN_THREAD();
    if (!hasImprints())
        return;
    for (const auto &imprint : *imprints()) {
        if (RZPDFFormField *field = formFieldOf(imprint))
            field->setFieldName(name, value);
    }
}

// None stands both for a page without objects and for a name nobody carries, so a returned list is
// never empty. An object without a field name does not match, even when the name asked for is
// empty.
std::optional<RZPDFPage::ImprintList> RZPDFPage::widgetsNamed(const QString &name)
{
    if (!hasImprints())
        return std::nullopt;
    ImprintList found;
    for (const auto &imprint : *imprints()) {
        if (imprint->fieldName() == name)
            found.append(imprint);
    }
    return found.isEmpty() ? std::nullopt : std::optional(found);
}

// For a single page: the given names are the ones taken, the record of renames starts empty, and
// with no counter table the search for a free number begins at 1 for each name.
void RZPDFPage::renameFieldsNamedIn(const QStringList &names)
{
    QSet<QString> inUse(names.cbegin(), names.cend());
    QHash<QString, QString> renamed;
    renameFieldsNamedIn(inUse, renamed);
}

// The set and both tables belong to the caller and are updated here. Passing the same ones for
// several pages gives a field spread over those pages one new name, and keeps new names from
// clashing between pages.
void RZPDFPage::renameFieldsNamedIn(QSet<QString> &inUse, QHash<QString, QString> &renamed,
                                    QHash<QString, int> *nextNumber)
{
    FOLVEX_ASSERT_MAIN_THREAD();
    if (!hasImprints())
        return;
    for (const auto &imprint : *imprints()) {
        const std::optional<QString> name = imprint->fieldName();
        if (!name)
            continue;
        // Objects that share a name belong to one field, so later ones take the name chosen for
        // the first. Without this, the second would be given a number of its own and the field
        // would fall apart.
        if (const auto found = renamed.constFind(*name); found != renamed.cend()) {
            imprint->setFieldName(*found);
            continue;
        }
        QString newName = *name;
        if (inUse.contains(*name)) {
            const QString base = baseName(*name);
            // With the base "Name" and "Name1" already taken, n goes from 1 to 2, "Name2" is
            // chosen and 3 is stored as the next number to try. The stored number only shortens
            // the search; the loop still checks that the name is free.
            int n = nextNumber ? nextNumber->value(base, 1) : 1;
            while (inUse.contains(newName = base + QString::number(n)))
                ++n;
            if (nextNumber)
                nextNumber->insert(base, n + 1);
        }
        // A name that was free is recorded as mapping to itself, so its other widgets also keep
        // it.
        renamed.insert(*name, newName);
        if (newName != *name) {
            inUse.insert(newName);
            imprint->setFieldName(newName);
        }
    }
}

void RZPDFPage::widgetValuesInto(RZPDFWidgetValues &values)
{
    if (!hasImprints())
        return;
    for (const auto &imprint : *imprints()) {
        const RZPDFFormField *field = formFieldOf(imprint);
        const std::optional<QString> name = imprint->fieldName();
        // Values are grouped by object kind, then by name; where two fields of a kind share a
        // name, the later one wins. A field without a value is entered as an empty string, which
        // isFilled() counts as unfilled.
        if (field && name)
            values[imprint->kind()].insert(*name, field->valueOrNil().value_or(QVariant(QString())));
    }
}

std::optional<RZPDFPage::ImprintList> RZPDFPage::widgetsRequiredAndNotFilledValuesFrom(const RZPDFWidgetValues &values)
{
    if (!hasImprints())
        return std::nullopt;
    ImprintList unfilled;
    for (const auto &imprint : *imprints()) {
        const RZPDFFormField *field = formFieldOf(imprint);
        if (!field || !field->required())
            continue;
        const auto ofClass = values.constFind(imprint->kind());
        const std::optional<QString> name = imprint->fieldName();
        std::optional<QVariant> value;
        // The value stays empty when the kind or the name has no entry, or the field has no name
        // at all; a required field is then reported as unfilled.
        if (ofClass != values.cend() && name && ofClass->contains(*name))
            value = ofClass->value(*name);
        if (!isFilled(value))
            unfilled.append(imprint);
    }
    return unfilled.isEmpty() ? std::nullopt : std::optional(unfilled);
}
