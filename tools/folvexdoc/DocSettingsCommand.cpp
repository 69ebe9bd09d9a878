/*
 * Reads or stores the view settings kept for one file, without opening it as a document. Both
 * directions go through DocSpecificSettingsStore on the standard user defaults, as a QVariantMap
 * that ViewSettings converts from and to. Reading prints what was found, or the defaults. Saving
 * lays the KEY=NUMBER words over a fresh set of defaults and stores the whole result.
 */
#include "DocCommand.h"

#include "model/view/DocSpecificSettingsStore.h"
#include "model/view/ViewSettings.h"
#include "platform/UserDefaults.h"

#include <QFileInfo>

namespace {

QString number(double value)
{
    return QString::number(value);
}

// "-" for a value never stored.
template<typename Value> QString optionalNumber(const std::optional<Value> &value)
{
    return value ? number(double(*value)) : u"-"_s;
}

// What the window reads back, as a page view applies it; the defaults when nothing is found
// (a damaged entry counts as none).
void printSettings(const std::optional<ViewSettings> &found)
{
    const ViewSettings settings = found.value_or(ViewSettings());
    writeLine(u"found "_s + yesNo(found.has_value()));
    writeLine(u"startPage "_s + number(double(settings.startPage)));
    writeLine(u"zoom "_s + number(settings.zoom));
    writeLine(u"zoomToFit "_s + number(settings.zoomToFit));
    writeLine(u"viewState "_s + number(settings.viewState));
    writeLine(u"editingBarVisible "_s + optionalNumber(settings.editingBarVisible));
    writeLine(u"thumbnailZoom "_s + optionalNumber(settings.thumbnailZoom));
}

// The settings a page view would store, with the given values over its defaults.
ViewSettings settingsFrom(const QStringList &assignments)
{
    // The base is the defaults and not the stored entry, so a save replaces that entry as a whole:
    // "--save zoom=2" also puts startPage back to its default.
    ViewSettings settings;
    settings.lastAccess = QDateTime::currentDateTime();
    QVariantMap values = settings.toVariantMap();
    const QStringList keys{u"startPage"_s, u"zoom"_s, u"zoomToFit"_s, u"viewState"_s, u"editingBarVisible"_s, u"thumbnailZoom"_s};
    for (const QString &assignment : assignments) {
        // The split is at the first "=": "zoom=1.5" gives the key zoom and the value 1.5. A word
        // without "=" has an empty value, which fails to read as a number and ends in the usage
        // error.
        const QString key = assignment.section(u'=', 0, 0);
        bool ok = false;
        const double value = assignment.section(u'=', 1).toDouble(&ok);
        if (!ok || !keys.contains(key))
            throw DocUsageError{u"expected KEY=NUMBER with KEY one of %1, not \"%2\""_s.arg(keys.join(u", "_s), assignment)};
        values.insert(key, value);
    }
    return ViewSettings::fromVariantMap(values).value_or(settings);
}

int runDocSettings(QStringList arguments, const OpenAnswers &)
{
    const bool save = DocArgs::takeFlag(arguments, u"--save"_s);
    // Reading takes FILE alone. With --save the assignments may be missing, which stores the plain
    // defaults.
    if (arguments.isEmpty() || (!save && arguments.size() != 1))
        throw DocUsageError{u"expected FILE, or FILE --save KEY=VALUE…"_s};
    const QString path = arguments.takeFirst();
    if (!QFileInfo(path).isFile())
        throw DocFailure{u"The file \u201c%1\u201d does not exist."_s.arg(path)};
    const DocSpecificSettingsStore store(UserDefaults::standard());
    if (!save) {
        const std::optional<QVariantMap> entry = store.settingsForFile(path);
        // A missing entry and one that does not convert both arrive as an empty optional, so both
        // print "found no".
        printSettings(entry ? ViewSettings::fromVariantMap(*entry) : std::nullopt);
        return 0;
    }
    if (!store.saveForFile(path, settingsFrom(arguments).toVariantMap()))
        throw DocFailure{u"The settings of \u201c%1\u201d could not be stored."_s.arg(path)};
    return 0;
}

const DocCommand docSettingsCommand("docsettings", "docsettings FILE [--save KEY=VALUE...]",
                                    "where the document was left, as the window finds it (or store it)", runDocSettings);

} // namespace
