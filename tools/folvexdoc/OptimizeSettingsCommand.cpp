/*
 * Shows which optimiser settings result from the values kept in the user defaults. Assignments are
 * written to the defaults first, a reset follows, and the settings are read back through
 * SaveOptimizedSettings at the end. The command changes the same standard defaults that other
 * commands read, so its effect is meant to outlast the call.
 */
#include "DocCommand.h"

#include "model/optimise/SaveOptimizedSettings.h"

using namespace Qt::StringLiterals;

namespace {

// An empty target prints "-", so the columns after it keep their places.
QString target(const std::optional<int> &dpi)
{
    return dpi ? QString::number(*dpi) : u"-"_s;
}

QString formatText(const RZPDFImageFormat &format)
{
    if (const auto *keep = std::get_if<ImageFormat::keep>(&format))
        return u"keep %1"_s.arg(keep->quality);
    if (const auto *jpeg = std::get_if<ImageFormat::jpeg>(&format))
        return u"jpeg %1"_s.arg(jpeg->quality);
    // Reached when the format is neither keep nor jpeg; lossless has no quality to print.
    return u"lossless"_s;
}

// The Save Optimized sheet's settings as the optimiser gets them, after storing the given
// values in the user defaults (as the sheet's controls do) or pressing Reset to Defaults.
int runOptimizeSettings(QStringList arguments, const OpenAnswers &)
{
    const QStringList assignments = DocArgs::takeOptions(arguments, u"--set"_s);
    const bool reset = DocArgs::takeFlag(arguments, u"--reset"_s);
    DocArgs::expectPositional(arguments, 0);
    UserDefaults &defaults = UserDefaults::standard();
    for (const QString &assignment : assignments) {
        const qsizetype equals = assignment.indexOf(u'=');
        // The key needs at least one character, and the value begins after the first equals sign,
        // so it may contain others or be empty. It is stored as text, without a check of the key
        // or conversion to a number.
        if (equals < 1)
            throw DocUsageError{u"--set takes KEY=VALUE"_s};
        defaults.setObject(assignment.left(equals), assignment.mid(equals + 1));
    }
    SaveOptimizedSettings store(defaults);
    // Comes after the assignments, so with both options given the reset is applied last.
    if (reset)
        store.resetToDefaults();
    defaults.synchronize();
    const RZPDFOptimizeSettings settings = store.settings();
    writeLine(u"color %1 %2 %3"_s.arg(target(settings.colorToDPI)).arg(settings.colorAboveDPI).arg(formatText(settings.colorFormat)));
    writeLine(u"gray %1 %2 %3"_s.arg(target(settings.grayToDPI)).arg(settings.grayAboveDPI).arg(formatText(settings.grayFormat)));
    writeLine(u"mono %1 %2"_s.arg(target(settings.monochromeToDPI)).arg(settings.monochromeAboveDPI));
    writeLine(u"metadata "_s + yesNo(settings.removeMetadata));
    writeLine(u"ifsmaller "_s + yesNo(settings.optimizeIfSaving));
    return 0;
}

const DocCommand optimizeSettingsCommand("optimize-settings", "optimize-settings [--set KEY=VALUE…] [--reset]",
                                         "the Save Optimized settings kept in the user defaults", runOptimizeSettings);

} // namespace
