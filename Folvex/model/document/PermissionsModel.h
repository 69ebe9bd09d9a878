#pragma once

#include <QBPDFKit/security/QBPDFPermissions.h>

#include <QString>
#include <optional>

// The security pane's rules for the eight permissions: which preset a set of permissions reads
// as, what choosing a preset sets, and how one check box couples the others. Works on the /P
// value; the signed-document rule comes with the value (its withheld permissions read off).
// Widget-free; any thread.
class PermissionsModel
{
public:
    enum class Permission { print, printHighResolution, modify, modifyPages, copy, fillForms, annotate, extract };
    // The presets pop-up's tags.
    enum Preset { everything = 1, annotateAndFill = 2, fillOnly = 3, nothing = 4, custom = 5 };

    // The preset the permissions read as; custom without a document.
    static int presetOf(const std::optional<QBPDFPermissions> &permissions);
    // The preset's bits; another tag changes nothing.
    static QBPDFPermissions withPreset(QBPDFPermissions permissions, int preset);
    // One check box's change with the boxes it couples.
    static QBPDFPermissions withPermission(QBPDFPermissions permissions, Permission permission, bool allowed);
    static bool isAllowed(const QBPDFPermissions &permissions, Permission permission);
    // The name the pane and folvexdoc give the permission.
    static QString nameOf(Permission permission);
    // "Encryption: NAME" for a scheme code.
    static QString encryptionLabel(quint32 scheme);
};
