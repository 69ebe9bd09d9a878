/*
 * Drives the library panel's model and the stamp editor from command-line options and prints what
 * they yield. runLibraryPanel does one of four jobs: it adds files, previews a cell, inserts a
 * cell into a document and saves that, or, with none of these asked for, prints the table's
 * measures. Each path takes its remaining options out first and only then treats what is left as
 * file names. runStampPreview fills a UserStampEditor and shares intOption and reportPicture with
 * the panel command.
 */
#include "DocCommand.h"
#include "HeadlessEditing.h"
#include "OpenedDocument.h"
#include "HeadlessLibrary.h"

#include "model/library/LibraryPanelModel.h"
#include "model/library/StampStore.h"
#include "model/library/UserStampEditor.h"
#include "platform/UserDefaults.h"
#include "services/settings/QBPreferencesManager.h"

using namespace Qt::StringLiterals;

namespace {

// Takes an integer option with inclusive bounds: with 0 and 2, the text "2" passes and "3" or "x"
// is a usage error. A missing or empty option gives the fallback, which is not checked against the
// bounds.
int intOption(QStringList &arguments, const QString &name, int fallback, int low, int high)
{
    const QString text = DocArgs::takeOption(arguments, name);
    if (text.isEmpty())
        return fallback;
    bool ok = false;
    const int value = text.toInt(&ok);
    if (!ok || value < low || value > high)
        throw DocUsageError{u"%1 takes %2 to %3"_s.arg(name).arg(low).arg(high)};
    return value;
}

// Files added as the panel's Add from File and drops add them.
int addFiles(LibraryPanelModel &model, const QStringList &paths)
{
    if (paths.isEmpty())
        throw DocUsageError{u"library-panel --add-files needs FILE…"_s};
    const auto result = model.addFiles(paths);
    // The command fails only when no file at all was added. If one of three files is refused, it
    // prints the added count, then a line for the refused one, and still returns 0.
    if (result.added == 0)
        throw DocFailure{LibraryPanelModel::refusalMessage(result.refused)};
    writeLine(u"added %1"_s.arg(result.added));
    for (const QString &refused : result.refused)
        writeLine(u"refused "_s + refused);
    return 0;
}

// "preview none", or `sizeWord` W H, the picture written to `out` when given.
int reportPicture(const QImage &picture, const QString &sizeWord, const QString &out)
{
    // No picture is a normal result here, not an error: the command returns 0 and leaves `out`
    // unwritten.
    if (picture.isNull()) {
        writeLine(u"preview none"_s);
        return 0;
    }
    writeLine(u"%1 %2 %3"_s.arg(sizeWord).arg(picture.width()).arg(picture.height()));
    if (!out.isEmpty() && !picture.save(out, "PNG"))
        throw DocFailure{u"%1 could not be written"_s.arg(out)};
    return 0;
}

// The library panel's table shape per category, one of its cells placed on a page or
// previewed, or files added to the library.
int runLibraryPanel(QStringList arguments, const OpenAnswers &answers)
{
    UserDefaults &defaults = UserDefaults::standard();
    // The stored category is only the default for --category, passed through validCategory first
    // because intOption does not check its fallback.
    const QString stored = defaults.objectForKey(LibraryPanelModel::categoryKey).toString();
    const int category = intOption(arguments, u"--category"_s, LibraryPanelModel::validCategory(stored), 0, 3);
    // The flag has to stand left of the ||. On the right it would stay in the arguments whenever
    // the stored setting is true, and would then be counted as a file name. It can only turn the
    // large table on, never off.
    const bool large = DocArgs::takeFlag(arguments, u"--large"_s) ||
                       defaults.objectForKey(LibraryPanelModel::tableSizeKey).toBool();
    const int family = intOption(arguments, u"--family"_s, LibraryPanelModel::kStandardBusinessFamily, 1,
                                 StampStore::kUserFamily);
    const QString insert = DocArgs::takeOption(arguments, u"--insert"_s);
    const QString previewRow = DocArgs::takeOption(arguments, u"--preview"_s);
    // The same order matters here, so that --add-files is removed even when --preview is given
    // too. In that case the preview wins.
    if (DocArgs::takeFlag(arguments, u"--add-files"_s) || !previewRow.isEmpty()) {
        // Both options are taken before addFiles sees the arguments, since it treats everything
        // left over as a path.
        const int column = intOption(arguments, u"--column"_s, 0, 0, 2);
        const QString out = DocArgs::takeOption(arguments, u"-o"_s);
        HeadlessLibrary headless(!previewRow.isEmpty() && category == LibraryPanelModel::stamps);
        if (previewRow.isEmpty())
            return addFiles(headless.model, arguments);
        DocArgs::expectPositional(arguments, 0);
        // The preview window's picture of the cell.
        return reportPicture(headless.model.preview(category, DocArgs::indexFromZero(previewRow), column, family, 240),
                             u"preview"_s, out);
    }
    if (insert.isEmpty()) {
        DocArgs::expectPositional(arguments, 0);
        // Columns, row height and width follow from category and size alone; only the row count
        // needs a model.
        const auto layout = LibraryPanelModel::layout(category, large);
        writeLine(u"category %1"_s.arg(category));
        HeadlessLibrary headless(category == LibraryPanelModel::stamps);
        writeLine(u"rows %1"_s.arg(headless.model.rowCount(category, family)));
        writeLine(u"columns %1"_s.arg(layout.columns));
        writeLine(u"row-height %1"_s.arg(layout.rowHeight));
        writeLine(u"width %1"_s.arg(layout.width));
        return 0;
    }
    const QString out = DocArgs::takeOption(arguments, u"-o"_s);
    const qsizetype pageNumber = DocArgs::takePageNumber(arguments);
    const int column = intOption(arguments, u"--column"_s, 0, 0, 2);
    DocArgs::expectPositional(arguments, 1);
    // Checked before the document is opened, so wrong usage is reported without touching the file.
    if (out.isEmpty() || pageNumber < 1)
        throw DocUsageError{u"library-panel --insert needs FILE, -o OUT and --page N"_s};
    const OpenedDocument opened = openDocument(arguments.first(), answers);
    HeadlessEditing desk(opened, pageNumber);
    HeadlessLibrary headless(category == LibraryPanelModel::stamps);
    // The result is a problem text, empty on success. A problem does not stop the command: it
    // prints "inserted none" and the reason, saves the document anyway and returns 0, so a caller
    // has to read the output to tell the cases apart.
    const auto problem = headless.model.insert(desk.commands, category, insert.toLongLong(), column, family,
                                               QBPreferencesManager::sharedManager().nameToAddToAnnotation());
    writeLine(u"inserted "_s + (problem ? u"none"_s : LibraryPanelModel::kindName(category)));
    if (problem)
        writeLine(*problem);
    saveDocument(*opened.document, out);
    return 0;
}

const DocCommand libraryPanelCommand(
    "library-panel",
    "library-panel [--category 0-3] [--large] [--family 1-4] | FILE -o OUT --page N --category C [--family F] "
    "--insert ROW [--column K] | --category C [--family F] --preview ROW [--column K] [-o OUT.png] | --add-files FILE…",
    "the library panel's table per category, one of its cells placed on a page or previewed as the panel does it, "
    "or picture and PDF files added as Add from File adds them",
    runLibraryPanel, DocCommand::Needs::Gui);

// The stamp editor's preview of a stamp of the user's own, drawn as the editor draws it.
int runStampPreview(QStringList arguments, const OpenAnswers &)
{
    UserStampEditor editor;
    editor.setLabel(DocArgs::takeOption(arguments, u"--label"_s));
    editor.setTypeTag(intOption(arguments, u"--look"_s, 2, 0, 2));
    editor.setColorTag(intOption(arguments, u"--color"_s, 2, 0, 5));
    const QString out = DocArgs::takeOption(arguments, u"-o"_s);
    DocArgs::expectPositional(arguments, 0);
    // These are the type and colour read back from the editor after both tags are set, not the
    // option values themselves.
    writeLine(u"type %1 color %2"_s.arg(editor.stampType()).arg(editor.stampColor()));
    return reportPicture(editor.preview(1, QBPreferencesManager::sharedManager().nameToAddToAnnotation()), u"size"_s,
                         out);
}

const DocCommand stampPreviewCommand("stamp-preview", "stamp-preview --label L --look 0-2 --color 0-5 [-o OUT.png]",
                                     "the stamp editor's preview of a stamp of the user's own", runStampPreview,
                                     DocCommand::Needs::Gui);

} // namespace
