/*
 * Saves a document under a new name, as PDF or TIFF, with the security the options ask for.
 * savePlan turns the options into a SavePlan and leaves the encryption type and permissions unset
 * where nothing was asked; runSave opens the document and hands both to saveDocument. The plan is
 * complete before the document is opened, so a wrong option is reported without touching the file.
 */
#include "DocCommand.h"
#include "OpenedDocument.h"

#include "model/export/TiffSaveWriter.h"
#include "render/ThumbnailPageImages.h"

#include <QBPDFKit/document/QBPDFDocument.h>
#include <QBPDFKit/security/QBPDFEncryptionType.h>

#include <array>
#include <utility>

namespace {

// The names --allow takes and the permission bits they grant.
constexpr std::array<std::pair<const char *, quint32>, 8> permissionNames{{
    {"print", QBPDFPermissions::kPrintMask},
    {"modify", QBPDFPermissions::kModifyMask},
    {"copy", QBPDFPermissions::kCopyMask},
    {"annotate", QBPDFPermissions::kAnnotateMask},
    {"fill", QBPDFPermissions::kFillFormMask},
    {"extract", QBPDFPermissions::kExtractMask},
    {"assemble", QBPDFPermissions::kAssembleMask},
    {"print-high", QBPDFPermissions::kPrintFullResolutionMask},
}};

// Builds the permission bits for --allow: what is listed is granted, and the other named
// permissions are withheld.
quint32 allowedPermissions(const QString &list)
{
    // Only the eight named bits are cleared from the full set, so bits without a name here stay
    // set whatever the list says.
    quint32 permissions = QBPDFDocument::kAllPermissions;
    for (const auto &[name, bit] : permissionNames)
        permissions &= ~bit;
    // "none" counts only when it stands alone; in "print,none" it is looked up as a word and
    // refused.
    if (list == QStringLiteral("none"))
        return permissions;
    for (const QString &word : list.split(u',')) {
        const auto found = std::find_if(permissionNames.begin(), permissionNames.end(),
                                        [&word](const auto &entry) { return word == QLatin1String(entry.first); });
        // An empty item, as in "print,", matches no name and is refused too. A repeated name is
        // harmless, since its bit is simply set again.
        if (found == permissionNames.end())
            throw DocUsageError{QStringLiteral("unknown permission %1 (print, modify, copy, annotate, fill, extract, "
                                               "assemble, print-high or none)").arg(word)};
        permissions |= found->second;
    }
    return permissions;
}

quint32 encryptionType(const QString &text)
{
    // The codes are not continuous: 5 is missing. The error text below spells the accepted ones
    // out, so the two have to be changed together.
    static const QList<quint32> known{QBPDFEncryptionTypeNone,   QBPDFEncryptionTypeRC4_40,  QBPDFEncryptionTypeAES128,
                                      QBPDFEncryptionTypeAES256, QBPDFEncryptionTypeRC4_128, QBPDFEncryptionTypeAES256Rev6};
    bool ok = false;
    const quint32 type = text.toUInt(&ok);
    if (!ok || !known.contains(type))
        throw DocUsageError{QStringLiteral("--encryption takes 0, 1, 2, 3, 4 or 6")};
    return type;
}

// The plan the options ask for: without security options the document keeps its own; with
// passwords or permissions but no scheme, AES-256.
SavePlan savePlan(QStringList &arguments)
{
    // Each option read here is also removed from the arguments; runSave counts on that when it
    // checks that only FILE is left.
    SavePlan plan;
    const QString format = DocArgs::takeOption(arguments, QStringLiteral("--format"));
    if (format == QStringLiteral("tiff")) {
        plan.format = SavePlan::Format::tiff;
        // The TIFF format needs a writer that goes with it, and this writer gets its page images
        // from the object passed in.
        plan.formatWriter = std::make_shared<TiffSaveWriter>(std::make_shared<ThumbnailPageImages>());
    } else if (!format.isEmpty() && format != QStringLiteral("pdf"))
        throw DocUsageError{QStringLiteral("--format takes pdf or tiff")};
    const QString pixelsPerInch = DocArgs::takeOption(arguments, QStringLiteral("--ppi"));
    if (!pixelsPerInch.isEmpty()) {
        // Compared as text, so "300.0" or "072" is refused, and the toInt below can't fail.
        if (!QStringList{QStringLiteral("300"), QStringLiteral("200"), QStringLiteral("72")}.contains(pixelsPerInch))
            throw DocUsageError{QStringLiteral("--ppi takes 300, 200 or 72")};
        plan.tiffPixelsPerInch = pixelsPerInch.toInt();
    }
    plan.userPassword = DocArgs::takeOption(arguments, QStringLiteral("--user-password"));
    plan.ownerPassword = DocArgs::takeOption(arguments, QStringLiteral("--owner-password"));
    const QString encryption = DocArgs::takeOption(arguments, QStringLiteral("--encryption"));
    const QString allowed = DocArgs::takeOption(arguments, QStringLiteral("--allow"));
    if (!allowed.isEmpty())
        plan.permissions = allowedPermissions(allowed);
    // --allow none counts as a security option as well: it restricts the most, so it must not end
    // in an unencrypted file.
    const bool secured = !plan.userPassword.isEmpty() || !plan.ownerPassword.isEmpty() || !allowed.isEmpty();
    // An explicit scheme wins, even over the default for passwords. With neither a scheme nor a
    // security option the type stays unset, which differs from setting it to none.
    if (!encryption.isEmpty())
        plan.encryptionType = encryptionType(encryption);
    else if (secured)
        plan.encryptionType = QBPDFEncryptionTypeAES256Rev6;
    // Only an explicit --encryption 0 together with a password or --allow gets here. --encryption
    // 0 alone passes and sets the type to none.
    if (secured && plan.encryptionType == QBPDFEncryptionTypeNone)
        throw DocUsageError{QStringLiteral("passwords and --allow need an --encryption other than 0")};
    return plan;
}

int runSave(QStringList arguments, const OpenAnswers &answers)
{
    const QString out = DocArgs::takeOption(arguments, QStringLiteral("-o"));
    // Has to run before expectPositional, which would otherwise find the security and format
    // options among the positional arguments.
    const SavePlan plan = savePlan(arguments);
    DocArgs::expectPositional(arguments, 1);
    if (out.isEmpty())
        throw DocUsageError{QStringLiteral("save needs -o OUT")};
    const OpenedDocument opened = openDocument(arguments.first(), answers);
    saveDocument(*opened.document, out, plan);
    return 0;
}

const DocCommand saveCommand("save",
                             "save FILE -o OUT [--user-password U] [--owner-password O] [--encryption 0|1|2|3|4|6] "
                             "[--allow print,copy,...|none] [--format pdf|tiff] [--ppi 300|200|72]",
                             "the document saved as OUT, with new security when asked", runSave);

} // namespace
