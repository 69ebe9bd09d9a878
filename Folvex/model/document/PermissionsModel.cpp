/*
 * Translates between a document's permission bits and the terms of a security pane: the preset the
 * bits read as, the bits a preset stands for, and the bits that one changed check box carries with
 * it. A single table ties each permission to its name and its accessors on QBPDFPermissions, and
 * names, queries and sets are all looked up there. Nothing is kept between calls: the functions
 * that change permissions work on a copy and return it, so the caller has to store the result.
 */
#include "model/document/PermissionsModel.h"

#include "model/document/SaveOptionsModel.h"

#include <array>

namespace {

using Setter = void (QBPDFPermissions::*)(bool);
using Query = bool (QBPDFPermissions::*)() const;

struct Entry
{
    PermissionsModel::Permission permission;
    const char *name;
    Setter set;
    Query query;
};

// In the order a preset sets them.
constexpr std::array<Entry, 8> entries{{
    {PermissionsModel::Permission::print, "print", &QBPDFPermissions::setCanPrint, &QBPDFPermissions::canPrint},
    {PermissionsModel::Permission::printHighResolution, "printHighResolution", &QBPDFPermissions::setCanPrintFullResolution,
     &QBPDFPermissions::canPrintFullResolution},
    {PermissionsModel::Permission::modify, "modifyContent", &QBPDFPermissions::setCanModify, &QBPDFPermissions::canModify},
    {PermissionsModel::Permission::annotate, "annotate", &QBPDFPermissions::setCanModifyAnnotations,
     &QBPDFPermissions::canModifyAnnotations},
    {PermissionsModel::Permission::fillForms, "fillForms", &QBPDFPermissions::setCanFillForm, &QBPDFPermissions::canFillForm},
    {PermissionsModel::Permission::modifyPages, "modifyPages", &QBPDFPermissions::setCanAssembleDocument,
     &QBPDFPermissions::canAssembleDocument},
    {PermissionsModel::Permission::copy, "copyTextAndObjects", &QBPDFPermissions::setCanCopy, &QBPDFPermissions::canCopy},
    {PermissionsModel::Permission::extract, "accessibility", &QBPDFPermissions::setCanExtract, &QBPDFPermissions::canExtract},
}};

// Needs a row in the table for the permission asked for, as the search result is used directly: a
// new enumerator must get its row together with its declaration.
const Entry &entryOf(PermissionsModel::Permission permission)
{
    return *std::find_if(entries.begin(), entries.end(), [permission](const Entry &entry) { return entry.permission == permission; });
}

void set(QBPDFPermissions &permissions, PermissionsModel::Permission permission, bool allowed)
{
    (permissions.*entryOf(permission).set)(allowed);
}

} // namespace

bool PermissionsModel::isAllowed(const QBPDFPermissions &permissions, Permission permission)
{
    return (permissions.*entryOf(permission).query)();
}

QString PermissionsModel::nameOf(Permission permission)
{
    return QString::fromLatin1(entryOf(permission).name);
}

int PermissionsModel::presetOf(const std::optional<QBPDFPermissions> &permissions)
{
    if (!permissions)
        return custom;
    const auto on = [&permissions](Permission permission) { return isAllowed(*permissions, permission); };
    const bool print = on(Permission::print), high = on(Permission::printHighResolution), modify = on(Permission::modify),
               assemble = on(Permission::modifyPages), copy = on(Permission::copy), fill = on(Permission::fillForms),
               annotate = on(Permission::annotate);
    // Extract is not looked at, because the presets below all leave it on. High-resolution
    // printing is not looked at either, so that bit left on while print is off still reads as
    // nothing.
    if (!print && !modify && !assemble && !copy && !fill && !annotate)
        return nothing;
    // Print, fill and annotate alone read as annotateAndFill; with high resolution added they read
    // as custom, since both limited presets keep it off.
    const bool onlyPrintAndFill = print && fill && !modify && !assemble && !copy && !high;
    if (onlyPrintAndFill)
        return annotate ? annotateAndFill : fillOnly;
    if (print && fill && modify && assemble && copy && high)
        return everything;
    return custom;
}

QBPDFPermissions PermissionsModel::withPreset(QBPDFPermissions permissions, int preset)
{
    // Print, full-resolution print, modify, annotate, fill forms, assemble, copy, extract.
    static const std::array<std::array<bool, 8>, 4> presets{{
        {true, true, true, true, true, true, true, true},
        {true, false, false, true, true, false, false, true},
        {true, false, false, false, true, false, false, true},
        {false, false, false, false, false, false, false, true},
    }};
    // Custom (5) and unknown tags stop here, before the tag minus one serves as a row index.
    if (preset < everything || preset > nothing)
        return permissions;
    // Columns match the rows of the entries table by position alone, so both must be reordered
    // together. For example, fillOnly (3) picks row 2, whose true columns 0, 4 and 7 are print,
    // fill forms and extract.
    for (std::size_t index = 0; index < entries.size(); ++index)
        (permissions.*entries.at(index).set)(presets.at(std::size_t(preset - 1)).at(index));
    return permissions;
}

QBPDFPermissions PermissionsModel::withPermission(QBPDFPermissions permissions, Permission permission, bool allowed)
{
    set(permissions, permission, allowed);
    switch (permission) {
    case Permission::modify:
        if (allowed) {
            set(permissions, Permission::modifyPages, true);
            set(permissions, Permission::annotate, true);
            set(permissions, Permission::fillForms, true);
        }
        break;
    // Withdrawing page changes takes the wider modify right along, while granting them does not
    // grant it.
    case Permission::modifyPages:
        if (!allowed)
            set(permissions, Permission::modify, false);
        break;
    // Copying implies extraction, but withdrawing copy leaves extract as it was.
    case Permission::copy:
        if (allowed)
            set(permissions, Permission::extract, true);
        break;
    case Permission::fillForms:
        if (!allowed)
            set(permissions, Permission::annotate, false);
        break;
    // Form filling follows this box both ways. Withdrawing annotate from a full set also clears
    // modify and fill forms, after which presetOf answers custom.
    case Permission::annotate:
        if (!allowed)
            set(permissions, Permission::modify, false);
        set(permissions, Permission::fillForms, allowed);
        break;
    default: break;
    }
    return permissions;
}

QString PermissionsModel::encryptionLabel(quint32 scheme)
{
    return QStringLiteral("Encryption: %1").arg(SaveOptionsModel::schemeTitle(scheme));
}
