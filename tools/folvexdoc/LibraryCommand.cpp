/*
 * Runs the library subcommands against a LibraryStore opened on the folder that the user defaults
 * name. runLibrary takes the subcommand off the argument list, builds the store, then calls a
 * helper or the store itself with what remains. Wrong arguments end in DocUsageError and work the
 * store or disk refuses in DocFailure, while results go out through writeLine. Library positions
 * are printed from 0, objects from 1.
 */
#include "DocCommand.h"
#include "ImprintCommandSupport.h"
#include "OpenedDocument.h"

#include "model/document/RZPDFDocument.h"
#include "model/imprints/RZPDFImprint.h"
#include "model/library/LibraryStore.h"
#include "platform/UserDefaults.h"

#include <QDateTime>

namespace {

using Items = LibraryStore::Items;

// The objects `--select I,…` names (from 1) on page N.
Items selectedItems(QStringList &arguments, const OpenAnswers &answers, std::vector<OpenedDocument> &kept)
{
    // Options are taken out before the positional count, so "a.pdf --page 2 --select 1,3" leaves
    // just the file name to be counted and opened.
    const qsizetype pageNumber = DocArgs::takePageNumber(arguments);
    const QString selection = DocArgs::takeOption(arguments, QStringLiteral("--select"));
    DocArgs::expectPositional(arguments, 1);
    if (pageNumber == 0 || selection.isEmpty())
        throw DocUsageError{QStringLiteral("library add needs --page N and --select I,…")};
    // The opened document goes into the caller's vector so that it outlives this function: the
    // items returned come from its page, and add still has to store them.
    kept.push_back(openDocument(arguments.first(), answers));
    const auto page = ImprintArgs::page(*kept.back().document, pageNumber);
    Items items;
    // Empty parts are kept by split, so "1,,3" or a trailing comma fails the number check. A
    // repeated index such as "2,2" is not filtered and puts the object in the list twice.
    for (const QString &part : selection.split(u',')) {
        bool ok = false;
        const qsizetype index = part.toLongLong(&ok);
        if (!ok)
            throw DocUsageError{QStringLiteral("--select takes indexes from 1, separated by commas")};
        items.append(ImprintArgs::imprint(*page, index));
    }
    return items;
}

void add(LibraryStore &store, QStringList arguments, const OpenAnswers &answers)
{
    // With --twice the same items are stored in two rounds, each printing the name the store gave
    // it. A failure in the second round throws without undoing the first.
    const bool twice = DocArgs::takeFlag(arguments, QStringLiteral("--twice"));
    std::vector<OpenedDocument> kept;
    const Items items = selectedItems(arguments, answers, kept);
    for (int round = 0; round < (twice ? 2 : 1); ++round) {
        QString error;
        const std::optional<QString> name = store.addImprints(items, &error);
        if (!name)
            throw DocFailure{error};
        writeLine(QStringLiteral("added ") + *name);
    }
}

void list(const LibraryStore &store)
{
    for (qsizetype index = 0; index < store.count(); ++index) {
        // A key the entry lacks becomes an empty field, so the four tab-separated columns keep
        // their places. Dates are turned to UTC, which keeps the output independent of the
        // machine's time zone.
        const QVariantMap entry = store.entry(index);
        writeLine(QStringList{QString::number(index), entry.value(QStringLiteral("filename")).toString(),
                              entry.value(QStringLiteral("type")).toString(),
                              entry.value(QStringLiteral("creationDate")).toDateTime().toUTC().toString(Qt::ISODate)}
                      .join(u'\t'));
    }
}

void read(const LibraryStore &store, qsizetype index)
{
    QString error;
    const std::optional<Items> items = store.imprintsAtIndex(index, &error);
    if (!items)
        throw DocFailure{error};
    qsizetype number = 0;
    for (const auto &item : *items)
        writeLine(ImprintArgs::imprintLine(1, ++number, *item));
}

void thumb(LibraryStore &store, QStringList arguments)
{
    const QString out = DocArgs::takeOption(arguments, QStringLiteral("-o"));
    DocArgs::expectPositional(arguments, 1);
    if (out.isEmpty())
        throw DocUsageError{QStringLiteral("library thumb needs -o OUT.png")};
    const QImage image = store.thumbnailAtIndex(DocArgs::indexFromZero(arguments.first()), 1);
    // Tested before saving, because QImage::save also returns false for a null image and the
    // missing picture would be reported as a write failure.
    if (image.isNull())
        throw DocFailure{QStringLiteral("The item has no picture.")};
    if (!image.save(out, "PNG"))
        throw DocFailure{QStringLiteral("The file %1 could not be written.").arg(out)};
    writeLine(QStringLiteral("size %1 %2").arg(image.width()).arg(image.height()));
}

// The user's library in the folder the settings name.
int runLibrary(QStringList arguments, const OpenAnswers &answers)
{
    if (arguments.isEmpty())
        throw DocUsageError{QStringLiteral("library needs a subcommand")};
    const QString action = arguments.takeFirst();
    LibraryStore store(LibraryStore::configuredFolder(UserDefaults::standard()));
    // A store with a problem can still be listed; the other subcommands stop here, before they
    // read or change anything in it.
    if (action != u"list" && !store.problem().isEmpty())
        throw DocFailure{store.problem()};
    if (action == u"list") {
        DocArgs::expectPositional(arguments, 0);
        list(store);
    } else if (action == u"add") {
        add(store, arguments, answers);
    } else if (action == u"read" || action == u"remove") {
        // Both take one index, but they fail differently: read throws from its helper with the
        // store's own message, while remove returns false and gets its message here.
        DocArgs::expectPositional(arguments, 1);
        const qsizetype index = DocArgs::indexFromZero(arguments.first());
        if (action == u"read")
            read(store, index);
        else if (!store.removeImprintsAtIndex(index))
            throw DocFailure{QStringLiteral("The library has no item %1.").arg(index)};
    } else if (action == u"move") {
        DocArgs::expectPositional(arguments, 2);
        store.moveImprints(DocArgs::indexFromZero(arguments.at(0)), DocArgs::indexFromZero(arguments.at(1)));
    } else if (action == u"thumb") {
        thumb(store, arguments);
    } else {
        throw DocUsageError{QStringLiteral("unknown library subcommand %1").arg(action)};
    }
    return 0;
}

const DocCommand libraryCommand("library",
                                "library list|add FILE --page N --select I,… [--twice]|read I|remove I|move I J|thumb I -o OUT.png",
                                "the user's library of page objects", runLibrary, DocCommand::Needs::Gui);

} // namespace
