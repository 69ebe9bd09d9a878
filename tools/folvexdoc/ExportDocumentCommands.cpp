/*
 * Exports a document to a chosen format and, as a second command, prints what the export panel
 * would show for given preferences. Both commands put their settings through ScratchChoices and
 * read them back from its ExportChoices, so the model decides what a setting comes to. An export
 * is built inside an ExportResult and reaches OUT in the last step, place(). Targets numbered 0
 * and above go whole through convert() and the OCR helper, while negative ones are drawn page by
 * page by LocalExport. A DocUsageError marks wrong arguments and a DocFailure marks work that did
 * not succeed.
 */
#include "DocCommand.h"
#include "ExportArgs.h"
#include "OpenedDocument.h"

#include "model/document/RZPDFDocument.h"
#include "model/export/ExportChoices.h"
#include "model/export/ExportResult.h"
#include "platform/UserDefaults.h"
#include "render/RZPDFBackgroundPageRenderer.h"
#include "render/export/LocalExport.h"
#include "services/ocr/HelperDocumentConversion.h"

#include <QEventLoop>
#include <QFileInfo>
#include <QLocale>
#include <QSaveFile>
#include <QHash>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;

namespace {

constexpr const char *exportUsage = "export FILE --to txt|rtf|flattened|tiff|jpeg|png|docx|xlsx -o OUT [--dpi 72|200|300|600] "
                                    "[--color-mode 0|1|2] [--separate] [--stop-after K]";

// The match is exact and case-sensitive, so "png" is found and "PNG" ends in the usage error. The
// sign of the returned tag matters to runExport, which picks the way of exporting by it.
int targetNamed(const QString &name)
{
    static const QHash<QString, int> tags{
        {u"txt"_s, ExportChoices::plainText}, {u"rtf"_s, ExportChoices::richText},
        {u"flattened"_s, ExportChoices::flattenedPDF}, {u"tiff"_s, ExportChoices::tiff},
        {u"jpeg"_s, ExportChoices::jpeg}, {u"png"_s, ExportChoices::png},
        {u"docx"_s, ExportChoices::docx}, {u"xlsx"_s, ExportChoices::xlsx},
    };
    const auto found = tags.constFind(name);
    if (found == tags.cend())
        throw DocUsageError{u"--to takes txt, rtf, flattened, tiff, jpeg, png, docx or xlsx"_s};
    return *found;
}

// The panel's choices over preferences of their own, so that nothing the user keeps changes.
struct ScratchChoices
{
    // The initialisers nest on purpose: storing() fills the file first and returns its path, and
    // only then is defaults opened on it, so choices finds the stored values when it is built.
    ScratchChoices(const QVariantMap &stored, const QString &locale)
        : defaults(storing(folder.filePath(u"Folvex.conf"_s), stored)), choices(defaults, locale)
    {
    }
    static QString storing(const QString &path, const QVariantMap &stored)
    {
        // This is a writer of its own, apart from the defaults member; synchronize() puts the
        // values into the file before the member opens the same path.
        UserDefaults file(path);
        for (auto it = stored.cbegin(); it != stored.cend(); ++it)
            file.setObject(it.key(), it.value());
        file.synchronize();
        return path;
    }
    // The order of these three members is a rule: they are built from top to bottom, each needing
    // the one before, and destroyed in reverse, so the folder is removed after its users are gone.
    QTemporaryDir folder;
    UserDefaults defaults;
    ExportChoices choices;
};

// Moves the finished result to OUT and gives the command's exit code, so both ways of exporting
// can end with it. It must run after the last write into the result.
int place(ExportResult &result, const QString &output)
{
    QString reason;
    if (!result.placeAt(output, &reason))
        throw DocFailure{u"Cannot write %1: %2"_s.arg(output, reason)};
    writeLine(u"saved %1"_s.arg(output));
    return 0;
}

// The document converted by the OCR helper, as the window's File ▸ Export… converts it, into
// the result's place.
void convert(RZPDFDocument &document, int target, const QVariantList &languages, const ExportResult &result)
{
    // Without document data the helper is never started, and the alert's text becomes the
    // command's failure.
    DocumentAlert error;
    const std::optional<QByteArray> data = HelperDocumentConversion::documentData(document, &error);
    if (!data)
        throw DocFailure{error.oneLine()};
    HelperDocumentConversion conversion;
    QByteArray converted;
    QEventLoop loop;
    // The slot copies the bytes into a local, because they are needed after the signal's argument
    // is gone, and then ends the loop that the function is waiting in.
    QObject::connect(&conversion, &HelperDocumentConversion::finished, &loop, [&](const QByteArray &bytes) {
        converted = bytes;
        loop.quit();
    });
    conversion.start(*data, qint32(document.pageCount()), ExportChoices::converterName(target), languages);
    // The conversion reports through a signal, so this line blocks while events run and goes on
    // once finished has been emitted.
    loop.exec();
    QSaveFile file(result.path());
    // An empty answer counts as a failed conversion and is tested first, before the file is
    // opened. QSaveFile puts the data under its real name only at commit(), so a short write
    // leaves no partial file in the result's place. Each of the four failures gives the same
    // message.
    if (converted.isEmpty() || !file.open(QIODevice::WriteOnly) || file.write(converted) != converted.size()
        || !file.commit())
        throw DocFailure{HelperDocumentConversion::conversionFailed().oneLine()};
}

// The whole document exported as the window's File ▸ Export… does it, one page at a time:
// "page I/N" after each, then "saved OUT". --stop-after K stops after K pages as Stop does:
// "stopped", exit 1, nothing written at OUT.
int runExport(QStringList arguments, const OpenAnswers &answers)
{
    // Options are taken out of the list one after another, so that expectPositional below can
    // insist that FILE alone is left.
    const int target = targetNamed(DocArgs::takeOption(arguments, u"--to"_s));
    const int dpi = ExportArgs::takeChoice(arguments, u"--dpi"_s, ExportChoices::resolutions(), 200);
    const int colorMode = ExportArgs::takeChoice(arguments, u"--color-mode"_s, {0, 1, 2}, 0);
    const bool separate = DocArgs::takeFlag(arguments, u"--separate"_s);
    const QString stopText = DocArgs::takeOption(arguments, u"--stop-after"_s);
    const QString output = ExportArgs::takeOutput(arguments, exportUsage);
    DocArgs::expectPositional(arguments, 1);
    bool read = true;
    // Without the option the limit is -1, which no count of finished pages equals, so the export
    // runs to its end. "abc" clears read and "-3" parses but is below zero; both are refused
    // below, while 0 is accepted.
    const qsizetype stopAfter = stopText.isEmpty() ? -1 : stopText.toLongLong(&read);
    if (!read || (!stopText.isEmpty() && stopAfter < 0))
        throw DocUsageError{u"--stop-after takes a number of pages"_s};

    // Nothing is stored beforehand, so the options set below start from the model's own defaults.
    // The locale is cut to its language: "de_DE" gives "de".
    ScratchChoices scratch({}, QLocale().name().left(2));
    ExportChoices &choices = scratch.choices;
    choices.selectConversionType(target);
    choices.setColorMode(colorMode);
    choices.setDpi(dpi);
    choices.setExportToSeparateFilesPreference(separate);
    const OpenedDocument opened = openDocument(arguments.first(), answers);
    // Only the last part of OUT is passed on. The pages are written at result.path(), so a failure
    // or a stop before place() leaves OUT as it was.
    ExportResult result(QFileInfo(output).fileName());
    if (!result.isValid())
        throw DocFailure{u"No temporary folder could be made."_s};
    if (target >= 0) {
        convert(*opened.document, target, choices.storedLanguages(), result);
        return place(result, output);
    }
    RZPDFBackgroundPageRenderer renderer(1, 0);
    LocalExport work(*opened.document, renderer,
                     {target, choices.dpi(), choices.bitsPerPixel(), choices.exportToSeparateFiles()}, result.path());
    while (!work.atEnd()) {
        // Tested before a page is exported: with K = 2 and 5 pages the output is "page 1/5", "page
        // 2/5", "stopped", and with K = 0 it is "stopped" alone. If K is the page count, the loop
        // ends first and the export is completed.
        if (work.pagesDone() == stopAfter) {
            writeLine(u"stopped"_s);
            return 1;
        }
        if (!work.exportNextPage())
            throw DocFailure{work.error().oneLine()};
        writeLine(u"page %1/%2"_s.arg(work.pagesDone()).arg(work.pageCount()));
    }
    // The pages being done is not enough: finish() has to succeed before the result is placed, or
    // OUT could receive an incomplete export.
    if (!work.finish())
        throw DocFailure{work.error().oneLine()};
    return place(result, output);
}

// Gives a typed value to text from the command line, numbers first: "1" becomes the number 1 and
// not a truth value, "true" becomes a bool, and "True" or an empty text stays a string.
QVariant settingValue(const QString &text)
{
    bool number = false;
    const qlonglong value = text.toLongLong(&number);
    if (number)
        return value;
    if (text == "true"_L1 || text == "false"_L1)
        return text == "true"_L1;
    return text;
}

// What the export panel shows for the stored preferences given with --set (and none other):
// the languages in the table's order, `*` before each enabled one, and the image options.
int runExportPanel(QStringList arguments, const OpenAnswers &)
{
    const QString locale = DocArgs::takeOption(arguments, u"--locale"_s);
    QVariantMap stored;
    for (const QString &setting : DocArgs::takeOptions(arguments, u"--set"_s)) {
        // The first equals sign splits the setting, so "a=b=c" stores "b=c" under "a", and "a="
        // stores an empty text. A result of -1 means there is no sign and 0 means there is no key;
        // both are refused.
        const qsizetype equals = setting.indexOf(u'=');
        if (equals <= 0)
            throw DocUsageError{u"--set takes KEY=VALUE"_s};
        // A key given twice keeps its last value, since insert() replaces an existing entry.
        stored.insert(setting.left(equals), settingValue(setting.mid(equals + 1)));
    }
    DocArgs::expectPositional(arguments, 0);
    const ScratchChoices scratch(stored, locale);
    QStringList languages;
    for (const ExportChoices::Language &language : scratch.choices.languages())
        languages.append(language.enabled ? u'*' + language.code : language.code);
    writeLine(u"languages "_s + languages.join(u' '));
    writeLine(u"one-bit "_s + (scratch.choices.oneBitEnabled() ? u"on"_s : u"off"_s));
    writeLine(u"separate "_s + (scratch.choices.exportToSeparateFiles() ? u"on"_s : u"off"_s));
    return 0;
}

const DocCommand exportCommand("export", exportUsage,
                               "the document exported as File > Export… does it, saved at OUT (a folder for separate pages)",
                               runExport, DocCommand::Needs::Gui);
const DocCommand exportPanelCommand("export-panel", "export-panel [--locale LL] [--set KEY=VALUE…]",
                                    "the export panel's languages and image options for those preferences",
                                    runExportPanel);

} // namespace
