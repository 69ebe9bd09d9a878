#include "DocCommand.h"

#include "model/document/DocSpecificSettingsStore.h"
#include "platform/UserDefaults.h"

#include <QDateTime>
#include <QFileInfo>

namespace {

// The values a page view stores and applies, in the order they are printed.
const QStringList numberKeys = {u"startPage"_s, u"zoom"_s, u"zoomToFit"_s, u"viewState"_s};
// Stored only when the page view has them; "-" when absent.
const QStringList optionalKeys = {u"editingBarVisible"_s, u"thumbnailZoom"_s};

void printEntry(const std::optional<QVariantMap> &entry)
{
    writeLine(u"found "_s + yesNo(entry.has_value()));
    const QVariantMap values = entry.value_or(QVariantMap());
    // A missing number reads as 0, as the page view reads it.
    for (const QString &key : numberKeys)
        writeLine(key + u' ' + QString::number(values.value(key).toDouble()));
    for (const QString &key : optionalKeys)
        writeLine(key + u' ' + (values.contains(key) ? QString::number(values.value(key).toDouble()) : u"-"_s));
}

// The entry the page view would write, with the given values over its zeros.
QVariantMap entryFrom(const QStringList &assignments)
{
    QVariantMap entry{{u"viewScale"_s, 0}, {u"contentSize.w"_s, 0.0}, {u"contentSize.h"_s, 0.0},
                      {u"windowPosition.x"_s, 0.0}, {u"windowPosition.y"_s, 0.0},
                      {u"lastAccess"_s, QDateTime::currentDateTime()}};
    for (const QString &key : numberKeys)
        entry.insert(key, 0);
    for (const QString &assignment : assignments) {
        const QString key = assignment.section(u'=', 0, 0);
        bool ok = false;
        const double value = assignment.section(u'=', 1).toDouble(&ok);
        if (!ok || !(numberKeys.contains(key) || optionalKeys.contains(key)))
            throw DocUsageError{u"expected KEY=NUMBER with KEY one of %1, not \"%2\""_s.arg((numberKeys + optionalKeys).join(u", "_s), assignment)};
        entry.insert(key, value);
    }
    return entry;
}

int runDocSettings(QStringList arguments, const OpenAnswers &)
{
    const bool save = DocArgs::takeFlag(arguments, u"--save"_s);
    if (arguments.isEmpty() || (!save && arguments.size() != 1))
        throw DocUsageError{u"expected FILE, or FILE --save KEY=VALUE…"_s};
    const QString path = arguments.takeFirst();
    if (!QFileInfo(path).isFile())
        throw DocFailure{u"The file \u201c%1\u201d does not exist."_s.arg(path)};
    const DocSpecificSettingsStore store(UserDefaults::standard());
    if (!save) {
        printEntry(store.settingsForFile(path));
        return 0;
    }
    if (!store.saveForFile(path, entryFrom(arguments)))
        throw DocFailure{u"The settings of \u201c%1\u201d could not be stored."_s.arg(path)};
    return 0;
}

const DocCommand docSettingsCommand("docsettings", "docsettings FILE [--save KEY=VALUE...]",
                                    "where the document was left, as the window finds it (or store it)", runDocSettings);

} // namespace
