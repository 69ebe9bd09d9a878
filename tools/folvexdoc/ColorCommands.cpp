/*
 * Runs the colour palette and the colour button without a window: it lists the palette, draws a
 * swatch as PNG and applies colour picks. Colours are read from text by colorArgument and printed
 * through colorText. For the button, the tool and the selection are set on the dispatch of
 * HeadlessEditing, which SelectionColors also uses together with the button model. The state is
 * printed once before the picks and again after each of them, so the tool and selection must be in
 * place before the first printout.
 */
#include "DocCommand.h"
#include "HeadlessEditing.h"
#include "OpenedDocument.h"

#include "model/commands/ObjectEditCommands.h"
#include "model/commands/SelectionColors.h"
#include "model/document/RZPDFDocument.h"
#include "model/imprints/RZColorStrings.h"
#include "model/imprints/RZPDFImprint.h"
#include "model/page/RZPDFPage.h"
#include "model/style/ColorButtonModel.h"
#include "model/style/ColorPalette.h"
#include "model/style/ColorText.h"
#include "model/style/ToolColorDefaults.h"
#include "model/view/editing/MouseDispatch.h"
#include "model/view/tools/ToolRegistry.h"
#include "platform/ApplicationInfo.h"
#include "platform/UserDefaults.h"

#include <QDir>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

using Role = ColorButtonModel::Role;

QString paletteFile()
{
    return ApplicationInfo::bundledDataPath() + u'/' + ColorPalette::paletteFileName;
}

QString colorText(const QColor &color)
{
    return RZColorStrings::colorString(QBPDFColor::fromQColor(color));
}

// The caller chooses the word for a missing colour, because a stored default uses another text for
// it than the button state does.
QString optionalColorText(const std::optional<QColor> &color, const QString &none)
{
    return color ? colorText(*color) : none;
}

// "r,g,b,a" (alpha optional) with each number within 0 to 1, or "none".
std::optional<QColor> colorArgument(const QString &text)
{
    if (text == u"none"_s)
        return std::nullopt;
    // Three parts get an alpha of 1, so 1,0,0 is read as 1,0,0,1. Two or five parts are refused by
    // the count below, whatever the parser makes of them.
    QStringList parts = text.split(u',');
    if (parts.size() == 3)
        parts.append(u"1"_s);
    const auto color = ColorText::colorFromComponentsText(parts.join(u','));
    if (parts.size() != 4 || !color)
        throw DocUsageError{u"\"%1\" is not a colour: r,g,b[,a] from 0 to 1, or none"_s.arg(text)};
    return color;
}

int percentArgument(const QString &text)
{
    bool ok = false;
    const double value = text.toDouble(&ok);
    if (!ok || !std::isfinite(value) || value < 0 || value > 100)
        throw DocUsageError{u"\"%1\" is not a percentage from 0 to 100"_s.arg(text)};
    return int(std::lround(value));
}

int runPalette(QStringList arguments, const OpenAnswers &)
{
    DocArgs::expectPositional(arguments, 0);
    const ColorPalette palette(paletteFile());
    writeLine(u"count %1"_s.arg(palette.countOfColors()));
    for (qsizetype index = 0; index < palette.countOfColors(); ++index) {
        const ColorPalette::Entry &entry = palette.colorAtIndex(index);
        // Only an entry of the colour kind has its colour printed; a kind that is neither colour
        // nor none is listed as custom.
        const QString text = entry.kind == ColorPalette::Entry::Kind::color ? colorText(entry.color)
            : entry.kind == ColorPalette::Entry::Kind::none                 ? u"none"_s
                                                                            : u"custom"_s;
        writeLine(u"%1 %2"_s.arg(index).arg(text));
    }
    return 0;
}

int runSwatch(QStringList arguments, const OpenAnswers &)
{
    const QString out = DocArgs::takeOption(arguments, u"-o"_s);
    const QString fill = DocArgs::takeOption(arguments, u"--fill"_s);
    const QString stroke = DocArgs::takeOption(arguments, u"--stroke"_s);
    const QString opacity = DocArgs::takeOption(arguments, u"--opacity"_s);
    const bool selected = DocArgs::takeFlag(arguments, u"--selected"_s);
    DocArgs::expectPositional(arguments, 0);
    if (out.isEmpty())
        throw DocUsageError{u"swatch needs -o OUT.png"_s};
    const ColorPalette palette(paletteFile());
    // A missing option and the word none both end as no colour, so the swatch and the index line
    // cannot tell them apart.
    const auto fillColor = fill.isEmpty() ? std::nullopt : colorArgument(fill);
    const auto strokeColor = stroke.isEmpty() ? std::nullopt : colorArgument(stroke);
    const QImage swatch = palette.ovalWithFillColor(fillColor, strokeColor,
                                                    opacity.isEmpty() ? 100 : percentArgument(opacity), selected);
    if (!swatch.save(out, "PNG"))
        throw DocFailure{u"Can't write %1."_s.arg(out)};
    // A missing colour is looked up like a real one; a dash is printed when the palette has no
    // entry for it.
    const auto index = [&palette](const std::optional<QColor> &color) {
        const qsizetype found = palette.indexOfColor(color);
        return found == ColorPalette::notFound ? u"-"_s : QString::number(found);
    };
    writeLine(u"index %1 %2"_s.arg(index(fillColor), index(strokeColor)));
    return 0;
}

// Hidden wins over the colour: a hidden part prints as hidden even if the model holds a colour for
// it. The background has no hidden state here, so it prints a colour or none.
void writeButtonState(const ColorButtonModel &model)
{
    writeLine(u"stroke "_s + (model.isStrokeColorHidden() ? u"hidden"_s : optionalColorText(model.strokeColor(), u"none"_s)));
    writeLine(u"fill "_s + (model.isFillColorHidden() ? u"hidden"_s : optionalColorText(model.fillColor(), u"none"_s)));
    writeLine(u"text "_s + (model.isTextColorHidden() ? u"hidden"_s : optionalColorText(model.textColor(), u"none"_s)));
    writeLine(u"background "_s + optionalColorText(model.backgroundColor(), u"none"_s));
    writeLine(u"enabled "_s + yesNo(model.isEnabled()));
    writeLine(u"bordered "_s + yesNo(model.isTextColorBordered()));
}

// The role has been checked by takePicks, but the value stays raw text, because only the role
// tells whether it is a percentage or a colour.
struct Pick
{
    QString role;
    QString value;
};

// Collects the picks in command-line order, which is the order they are applied in.
// DocArgs::takeOption does not fit, as it takes one value and refuses repeats. Each round removes
// three arguments, so the next search finds the following pick: --pick fillColor 1,0,0 --pick
// opacity 50 gives two picks and leaves nothing behind.
QList<Pick> takePicks(QStringList &arguments)
{
    static const QStringList roles{u"strokeColor"_s, u"fillColor"_s, u"textColor"_s, u"opacity"_s};
    QList<Pick> picks;
    while (true) {
        const qsizetype at = arguments.indexOf(u"--pick"_s);
        if (at < 0)
            return picks;
        // Both the role and the value must exist, so the index at + 2 has to lie inside the list.
        if (at + 2 >= arguments.size() || !roles.contains(arguments.at(at + 1)))
            throw DocUsageError{u"--pick needs a role (strokeColor, fillColor, textColor, opacity) and a value"_s};
        picks.append({arguments.at(at + 1), arguments.at(at + 2)});
        arguments.remove(at, 3);
    }
}

// The editing bar's colour button, run headless: what it shows for the selection or the tool,
// then each popover choice applied to the selection, or remembered for the tool.
int runColorButton(QStringList arguments, const OpenAnswers &answers)
{
    const QString out = DocArgs::takeOption(arguments, u"-o"_s);
    qsizetype pageNumber = DocArgs::takePageNumber(arguments);
    const QString select = DocArgs::takeOption(arguments, u"--select"_s);
    const QString tool = DocArgs::takeOption(arguments, u"--tool"_s);
    const QString highlight = DocArgs::takeOption(arguments, u"--highlight"_s);
    const QList<Pick> picks = takePicks(arguments);
    DocArgs::expectPositional(arguments, 1);
    if (!select.isEmpty() && pageNumber < 1)
        throw DocUsageError{u"--select needs --page N"_s};
    // Without a selection the page does not have to be named, but the editing desk still needs
    // one, so page 1 stands in. This comes after the --select check, which relies on 0 meaning
    // that no page was given.
    pageNumber = std::max<qsizetype>(pageNumber, 1);

    const OpenedDocument opened = openDocument(arguments.first(), answers);
    HeadlessEditing desk(opened, pageNumber);
    MouseDispatch &dispatch = desk.dispatch;

    // With no --highlight the empty text converts to 0, and that tag is used both by the model and
    // for the stored key below.
    const int highlightTag = highlight.toInt();
    ToolColorDefaults defaults(UserDefaults::standard());
    ColorButtonModel model(defaults, [highlightTag] { return highlightTag; });
    SelectionColors colors(model, dispatch, desk.commands);
    if (!tool.isEmpty()) {
        bool ok = false;
        const int state = tool.toInt(&ok);
        // The number must parse and also be known to the tool registry before it reaches the
        // dispatch.
        if (!ok || !ToolRegistry::find(state))
            throw DocUsageError{u"--tool needs a palette state"_s};
        dispatch.setPaletteItem(state);
    }
    if (!select.isEmpty())
        dispatch.selection().select(desk.objects(select));
    writeButtonState(model);

    for (const Pick &pick : picks) {
        // The entry keeps its default for an opacity pick and for the value none; only a real
        // colour replaces it. Alpha follows the role: opacity 50 gives 0.5, the colour 1,0,0,0.5
        // gives its own alpha of about 0.5, and none leaves 1.
        ColorPalette::Entry entry;
        double alpha = 1;
        if (pick.role == ColorButtonModel::opacityIdentifier) {
            alpha = percentArgument(pick.value) / 100.0;
        } else if (const auto color = colorArgument(pick.value)) {
            entry = {ColorPalette::Entry::Kind::color, *color};
            alpha = color->alphaF();
        }
        // Read before choose runs, so the report goes by the selection that the pick was made
        // with.
        const bool applied = dispatch.selection().hasSelection();
        const auto outcome = colors.choose(pick.role, entry, alpha);
        for (const auto &application : outcome.applications) {
            const QString key = SelectionColors::keyOf(application.role);
            // One pick can yield several applications, and each gets its own line. With a
            // selection the role's key is printed; without one, the key under which the tool's
            // default is kept, which depends on the palette state and the highlight tag.
            if (applied) {
                writeLine(u"applied %1 %2"_s.arg(key, optionalColorText(application.color, u"none"_s)));
            } else {
                const QString stored = ToolColorDefaults::keyForPaletteState(
                    model.paletteState(), key, ToolColorDefaults::keyForCurrentHighlight(model.paletteState(), highlightTag));
                writeLine(u"stored %1 %2"_s.arg(stored, optionalColorText(application.color, ToolColorDefaults::noColorText)));
            }
        }
        writeButtonState(model);
    }
    UserDefaults::standard().synchronize();
    // The output is optional: without it, colours applied to the selection show in the printout
    // but are not saved.
    if (!out.isEmpty())
        saveDocument(*opened.document, out);
    return 0;
}

const DocCommand paletteCommand("palette", "palette", "the colour palette's entries in order", runPalette,
                                DocCommand::Needs::Gui);
const DocCommand swatchCommand("swatch",
                               "swatch [--fill C|none] [--stroke C|none] [--opacity P] [--selected] -o OUT.png",
                               "draws the palette's swatch of a fill and a stroke colour", runSwatch,
                               DocCommand::Needs::Gui);
const DocCommand colorButtonCommand(
    "color-button",
    "color-button FILE [-o OUT] [--page N --select I,...] [--tool STATE] [--highlight TAG] [--pick ROLE VALUE]... "
    "(ROLE strokeColor, fillColor, textColor or opacity; VALUE r,g,b,a, none or a percentage)",
    "the editing bar's colour button: what it shows, and colours picked for the selection or the tool",
    runColorButton, DocCommand::Needs::Gui);

} // namespace
