/*
 * Works on the rubber stamps of the default folder. Without a subcommand it loads the stamps,
 * waits for them and lists them, one tab-separated line each; add, remove and move go straight to
 * the store and print nothing on success. Wrong usage is thrown as DocUsageError, a failed add or
 * remove as DocFailure.
 */
#include "DocCommand.h"
#include "StampLoading.h"

#include "model/library/StampStore.h"
#include "services/settings/QBPreferencesManager.h"

#include <QBPDFKit/document/QBPDFDocument.h>
#include <QBPDFKit/page/QBPDFPage.h>

namespace {

// The size is the media box of the file's first page. A file that does not open or has no pages
// gives a default QSizeF, whose sides are both -1, and the listing prints those.
QSizeF stampSize(const QString &path)
{
    const auto document = QBPDFDocument::initWithURL(path);
    const auto page = document && document->pageCount() > 0 ? document->pageAtIndex(0) : nullptr;
    return page ? page->mediaBox().size() : QSizeF();
}

// An onlyFamily of 0 lists all families. Families are numbered from 1, but the index within a
// family starts at 0.
void list(const StampStore &store, int onlyFamily)
{
    for (int family = 1; family <= StampStore::kUserFamily; ++family) {
        if (onlyFamily != 0 && family != onlyFamily)
            continue;
        for (qsizetype index = 0; index < store.countForStampFamily(family); ++index) {
            const QString path = store.itemPathAtIndex(index, family);
            const QSizeF size = stampSize(path);
            writeLine(QStringList{QString::number(family), QString::number(index), path, twoDecimals(size.width()),
                                  twoDecimals(size.height())}
                          .join(u'\t'));
        }
    }
}

// The stamps in the stamps folder, made with the author the preferences give.
int runStamps(QStringList arguments, const OpenAnswers &)
{
    StampStore store(StampStore::defaultFolder());
    // Set before any loading or adding, as the stamps are rendered with this name.
    store.setTitle(QBPreferencesManager::sharedManager().nameToAddToAnnotation());
    // A leading option means the listing is wanted: "--family 2" gives an empty action and leaves
    // both words in place, while "remove 0" takes out "remove" and leaves "0" as the positional.
    const QString action = arguments.isEmpty() || arguments.first().startsWith(u"--") ? QString() : arguments.takeFirst();
    if (action.isEmpty()) {
        const QString family = DocArgs::takeOption(arguments, QStringLiteral("--family"));
        DocArgs::expectPositional(arguments, 0);
        // Text that is no number becomes 0 here and fails the range check, so 0 gets through only
        // when the option is absent.
        const int chosen = family.isEmpty() ? 0 : family.toInt();
        if (!family.isEmpty() && (chosen < 1 || chosen > StampStore::kUserFamily))
            throw DocUsageError{QStringLiteral("--family takes 1 to 4")};
        loadStampsAndWait(store);
        list(store, chosen);
    } else if (action == u"add") {
        const QString label = DocArgs::takeOption(arguments, QStringLiteral("--label"));
        const QString type = DocArgs::takeOption(arguments, QStringLiteral("--type"));
        const QString color = DocArgs::takeOption(arguments, QStringLiteral("--color"));
        DocArgs::expectPositional(arguments, 0);
        if (type.isEmpty())
            throw DocUsageError{QStringLiteral("stamps add needs --type NAME")};
        QString error;
        if (!store.addStamp(label, type, color, &error))
            throw DocFailure{error};
    } else if (action == u"remove") {
        DocArgs::expectPositional(arguments, 1);
        if (!store.removeStampAtIndex(DocArgs::indexFromZero(arguments.first())))
            throw DocFailure{QStringLiteral("There is no stamp %1 of your own.").arg(arguments.first())};
    } else if (action == u"move") {
        DocArgs::expectPositional(arguments, 2);
        store.moveStamp(DocArgs::indexFromZero(arguments.at(0)), DocArgs::indexFromZero(arguments.at(1)));
    } else {
        throw DocUsageError{QStringLiteral("unknown stamps subcommand %1").arg(action)};
    }
    return 0;
}

const DocCommand stampsCommand("stamps", "stamps [--family 1-4]|add --label L --type NAME --color NAME|remove I|move I J",
                               "the rubber stamps, rendered with the preferences' name", runStamps, DocCommand::Needs::Gui);

} // namespace
