#include "DocCommand.h"
#include "OpenedDocument.h"

#include "model/document/RZPDFDocument.h"

#include <array>

namespace {

struct Permission
{
    const char *name;
    bool (RZPDFDocument::*query)() const;
};

// Row by row, the permission in force and then the user's.
constexpr std::array<Permission, 16> kPermissions = {{
    {"canAssembleDocument", &RZPDFDocument::canAssembleDocument},
    {"canUserAssembleDocument", &RZPDFDocument::canUserAssembleDocument},
    {"canCopy", &RZPDFDocument::canCopy},
    {"canUserCopy", &RZPDFDocument::canUserCopy},
    {"canFillForm", &RZPDFDocument::canFillForm},
    {"canUserFillForm", &RZPDFDocument::canUserFillForm},
    {"canModify", &RZPDFDocument::canModify},
    {"canUserModify", &RZPDFDocument::canUserModify},
    {"canModifyAnnotations", &RZPDFDocument::canModifyAnnotations},
    {"canUserModifyAnnotations", &RZPDFDocument::canUserModifyAnnotations},
    {"canPrint", &RZPDFDocument::canPrint},
    {"canUserPrint", &RZPDFDocument::canUserPrint},
    {"canPrintFullResolution", &RZPDFDocument::canPrintFullResolution},
    {"canUserPrintFullResolution", &RZPDFDocument::canUserPrintFullResolution},
    {"canExtract", &RZPDFDocument::canExtract},
    {"canUserExtract", &RZPDFDocument::canUserExtract},
}};

int runPerms(QStringList arguments, const OpenAnswers &answers)
{
    DocArgs::expectPositional(arguments, 1);
    const OpenedDocument opened = openDocument(arguments.first(), answers);
    for (const Permission &permission : kPermissions)
        writeLine(QStringLiteral("%1 %2").arg(QString::fromLatin1(permission.name), yesNo((*opened.document.*permission.query)())));
    return 0;
}

const DocCommand permsCommand("perms", "perms FILE", "what the user may do with the document", runPerms);

} // namespace
