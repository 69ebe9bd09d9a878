/*
 * Works the font bar on selected text boxes without a window, and lists the font menu as a second
 * command. The steps are parsed before the document is opened; then the controller fills the
 * FontBarModel from the selection, and each step either asks the model for a new font or goes
 * straight to the controller. The model is refreshed after every step, so the printed state and
 * the starting point of the next step come from the selection and not from what was asked for.
 */
#include "DocCommand.h"
#include "HeadlessEditing.h"
#include "OpenedDocument.h"

#include "model/commands/FontController.h"
#include "model/commands/ObjectEditCommands.h"
#include "model/document/RZPDFDocument.h"
#include "model/imprints/RZPDFImprint.h"
#include "model/page/RZPDFPage.h"
#include "model/style/FontBarModel.h"
#include "model/style/FontMenuData.h"
#include "model/view/editing/MouseDispatch.h"

using namespace Qt::StringLiterals;

namespace {

struct Step
{
    QString name;
    QString argument;
};

QList<Step> parseSteps(const QStringList &words)
{
    static const QStringList names{u"family"_s, u"face"_s, u"size"_s, u"bold"_s, u"italic"_s, u"underline"_s, u"align"_s};
    QList<Step> steps;
    // Words are read in pairs, and the test for a missing partner comes before the partner is
    // used. Only the names are checked here: a wrong argument, such as "bold maybe", is found by
    // runStep after the earlier steps have been applied.
    for (qsizetype i = 0; i < words.size(); i += 2) {
        if (!names.contains(words.at(i)) || i + 1 >= words.size())
            throw DocUsageError{u"font-bar: \"%1\" is not a step with its argument"_s.arg(words.at(i))};
        steps.append({words.at(i), words.at(i + 1)});
    }
    return steps;
}

bool onOff(const Step &step)
{
    if (step.argument != u"on"_s && step.argument != u"off"_s)
        throw DocUsageError{u"font-bar: %1 is on or off"_s.arg(step.name)};
    return step.argument == u"on"_s;
}

// Read in both directions: runStep looks up a value by its name and alignmentName a name by its
// value, so a new entry serves both.
const std::pair<const char *, Qt::Alignment> kAlignments[] = {
    {"left", Qt::AlignLeft}, {"center", Qt::AlignHCenter}, {"right", Qt::AlignRight}, {"justified", Qt::AlignJustify}};

QString alignmentName(const std::optional<Qt::Alignment> &alignment)
{
    // An empty optional equals no entry and gives "none". The comparison is exact, so a value with
    // a further flag, such as left together with top, gives "none" as well.
    for (const auto &[name, value] : kAlignments)
        if (alignment == value)
            return QString::fromLatin1(name);
    return u"none"_s;
}

// A step as the bar's control would take it: a font the model makes, or the controller's
// underline and alignment; a disabled control or a refused size changes nothing.
void runStep(const Step &step, FontBarModel &model, FontController &controller)
{
    // Stays empty unless a branch makes a font, and the end of the function then leaves the
    // selection alone.
    std::optional<QFont> font;
    if (step.name == u"family"_s) {
        font = model.fontWithFamily(step.argument);
    } else if (step.name == u"face"_s) {
        // QFontInfo names the family that is really in use for the current font, which can differ
        // from the one requested. The default size steps in when the model has no size to give.
        font = FontBarModel::fontWithFace(QFontInfo(model.currentFont()).family(), step.argument,
                                          model.size().value_or(FontBarModel::defaultSize));
    } else if (step.name == u"size"_s) {
        // A text that cannot be read as a size leaves font empty, and the step passes without an
        // error.
        if (const auto size = FontBarModel::sizeFromText(step.argument))
            font = model.fontWithSize(*size);
    } else if (step.name == u"bold"_s || step.name == u"italic"_s) {
        const bool bold = step.name == u"bold"_s;
        // Read before the control is asked whether it is enabled, so a wrong word is a usage error
        // even where the step would change nothing.
        const bool on = onOff(step);
        if (bold ? model.isBoldEnabled() : model.isItalicEnabled())
            font = model.fontWithTrait(bold, on);
    } else if (step.name == u"underline"_s) {
        controller.underlineSelection(onOff(step));
    } else {
        // Only align can arrive here, because parseSteps lets just the seven known names through.
        // A name added there needs its own branch above, or its argument would be taken for an
        // alignment.
        const auto it = std::find_if(std::begin(kAlignments), std::end(kAlignments),
                                     [&step](const auto &entry) { return step.argument == QLatin1String(entry.first); });
        if (it == std::end(kAlignments))
            throw DocUsageError{u"font-bar: align is left, center, right or justified"_s};
        controller.setAlignment(it->second);
    }
    if (font)
        controller.changeFont(*font);
}

void writeBarState(const FontBarModel &model)
{
    // The two words are independent: a trait can be on and still disabled, when the selection has
    // it but the control cannot change it.
    const auto state = [](bool on, bool enabled) {
        return u"%1 %2"_s.arg(on ? u"on"_s : u"off"_s, enabled ? u"enabled"_s : u"disabled"_s);
    };
    writeLine(u"name "_s + model.name());
    // An empty text, as for a selection without a size to show, is printed as "-" so that the line
    // keeps its second word.
    const QString size = FontBarModel::sizeText(model.size());
    writeLine(u"size "_s + (size.isEmpty() ? u"-"_s : size));
    writeLine(u"bold "_s + state(model.isBold(), model.isBoldEnabled()));
    writeLine(u"italic "_s + state(model.isItalic(), model.isItalicEnabled()));
    writeLine(u"underline "_s + (model.isUnderlined() ? u"on"_s : u"off"_s));
    writeLine(u"align "_s + alignmentName(model.alignment()));
}

// The font bar on the selected text boxes of one page, headless: what it shows, then each step
// applied as the bar applies it.
int runFontBar(QStringList arguments, const OpenAnswers &answers)
{
    const QString out = DocArgs::takeOption(arguments, u"-o"_s);
    const qsizetype pageNumber = DocArgs::takePageNumber(arguments);
    const QString select = DocArgs::takeOption(arguments, u"--select"_s);
    if (arguments.isEmpty() || pageNumber < 1 || select.isEmpty())
        throw DocUsageError{u"font-bar needs FILE, --page N and --select I,..."_s};
    const QString file = arguments.takeFirst();
    // Parsed ahead of opening the file, so a misspelled step is reported before any work is done.
    const QList<Step> steps = parseSteps(arguments);

    const OpenedDocument opened = openDocument(file, answers);
    HeadlessEditing desk(opened, pageNumber);
    FontController controller(desk.dispatch, desk.commands, {});
    // The controller was built on this same dispatch, so the selection made here is the one it
    // works on. It has to be in place before the first refresh, or the first state printed would
    // not describe the chosen boxes.
    desk.dispatch.selection().select(desk.objects(select));

    FontBarModel model;
    controller.refresh(model);
    writeBarState(model);
    for (const Step &step : steps) {
        // Step, refresh, print: without the refresh in the middle the lines would show the state
        // before the step, and a following bold or size would start from the old font.
        runStep(step, model, controller);
        controller.refresh(model);
        writeBarState(model);
    }
    // Without -o the steps are only shown, and their changes go away with the document.
    if (!out.isEmpty())
        saveDocument(*opened.document, out);
    return 0;
}

int runFontMenu(QStringList arguments, const OpenAnswers &)
{
    DocArgs::expectPositional(arguments, 0);
    for (const FontMenuData::Family &family : FontMenuData::build()) {
        writeLine(family.name);
        // A family with a single face is printed by its name alone. Otherwise the faces follow on
        // lines that start with a tab, which tells them from the next family.
        if (family.faces.size() > 1)
            for (const QString &face : family.faces)
                writeLine(u"\t"_s + face);
    }
    return 0;
}

const DocCommand fontBarCommand(
    "font-bar",
    "font-bar FILE [-o OUT] --page N --select I,... [family F] [face NAME] [size S] [bold|italic|underline on|off] "
    "[align left|center|right|justified]...",
    "the font bar on the selected text boxes: what it shows, and each change applied", runFontBar,
    DocCommand::Needs::Gui);
const DocCommand fontMenuCommand("font-menu", "font-menu", "the font menu: every installed family with its faces",
                                 runFontMenu, DocCommand::Needs::Gui);

} // namespace
