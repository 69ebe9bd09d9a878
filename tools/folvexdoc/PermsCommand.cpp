/*
 * Prints a yes or no for each entry in a table of permissions, asking the same question of two
 * QBPDFPermissions values: the document's permissions in force and the user's.
 */
#include "DocCommand.h"
#include "OpenedDocument.h"

#include "model/document/RZPDFDocument.h"

#include <array>

namespace {

struct Permission
{
    const char *name; // after "can" for the permission in force, after "canUser" for the user's
    // A pointer to a member function, so one loop can put any row's question to either object.
    bool (QBPDFPermissions::*query)() const;
};

// The rows are printed in this order. A new row adds two output lines, and its query must be a
// const member without arguments.
constexpr std::array<Permission, 8> kPermissions = {{
    {"AssembleDocument", &QBPDFPermissions::canAssembleDocument},
    {"Copy", &QBPDFPermissions::canCopy},
    {"FillForm", &QBPDFPermissions::canFillForm},
    {"Modify", &QBPDFPermissions::canModify},
    {"ModifyAnnotations", &QBPDFPermissions::canModifyAnnotations},
    {"Print", &QBPDFPermissions::canPrint},
    {"PrintFullResolution", &QBPDFPermissions::canPrintFullResolution},
    {"Extract", &QBPDFPermissions::canExtract},
}};

// Row by row, the permission in force and then the user's.
int runPerms(QStringList arguments, const OpenAnswers &answers)
{
    DocArgs::expectPositional(arguments, 1);
    const OpenedDocument opened = openDocument(arguments.first(), answers);
    // Both values have the same type, which is what lets a single row serve both; the Copy row
    // yields canCopy and canUserCopy.
    const QBPDFPermissions inForce = opened.document->permissions();
    const QBPDFPermissions user = opened.document->userPermissions();
    for (const Permission &permission : kPermissions) {
        const QString name = QString::fromLatin1(permission.name);
        writeLine(QStringLiteral("can%1 %2").arg(name, yesNo((inForce.*permission.query)())));
        writeLine(QStringLiteral("canUser%1 %2").arg(name, yesNo((user.*permission.query)())));
    }
    return 0;
}

const DocCommand permsCommand("perms", "perms FILE", "what the user may do with the document", runPerms);

} // namespace
