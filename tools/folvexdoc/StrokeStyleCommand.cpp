/*
 * Drives the line style and width controls without a window. The arguments are first split into
 * options, a file and name-value steps; then a headless view, its mouse dispatch, the edit
 * commands and the controls are built on each other, and the palette item and selection are set.
 * The state is printed once before the steps and again after each one, so consecutive blocks show
 * what a step changed. Values written to the tool defaults appear as "stored" lines in between.
 */
#include "DocCommand.h"
#include "HeadlessPageView.h"
#include "ImprintCommandSupport.h"
#include "OpenedDocument.h"

#include "model/commands/ObjectEditCommands.h"
#include "model/document/RZPDFDocument.h"
#include "model/view/editing/MouseDispatch.h"
#include "model/view/style/StrokeControls.h"
#include "platform/UserDefaults.h"

using namespace Qt::StringLiterals;

namespace {

const QStringList kSteps{u"style"_s, u"start"_s, u"end"_s, u"width"_s, u"custom-width"_s};

void printState(StrokeControls &controls)
{
    const StrokeStyleModel &style = controls.style();
    const StrokeWidthModel &width = controls.width();
    // Indexed by the numeric value of endpointDisplay(), so the order of these texts has to follow
    // that enum.
    const QString ends[] = {u"none"_s, u"start"_s, u"both"_s};
    writeLine(u"style-enabled "_s + yesNo(style.isEnabled()));
    writeLine(u"width-enabled "_s + yesNo(width.isEnabled()));
    writeLine(u"ends "_s + ends[int(style.endpointDisplay())]);
    writeLine(u"style %1"_s.arg(style.strokeStyle()));
    writeLine(u"start %1"_s.arg(style.startingEndpoint()));
    writeLine(u"end %1"_s.arg(style.endingEndpoint()));
    writeLine(u"width "_s + QString::number(width.strokeWidthF()));
    writeLine(u"width-tag %1"_s.arg(width.strokeWidth()));
}

// The name is used only in the error message.
double stepNumber(const QString &name, const QString &text)
{
    bool ok = false;
    const double value = text.toDouble(&ok);
    if (!ok)
        throw DocUsageError{u"stroke-style: %1 needs a number"_s.arg(name)};
    return value;
}

// Turns one step into the choice a user would make in a pop-up. The number check comes first for
// every step name, and a refused value throws, which ends the run before anything is saved.
void runStep(StrokeControls &controls, const QString &name, const QString &argument)
{
    const double value = stepNumber(name, argument);
    const int tag = int(value);
    if (name == u"custom-width"_s) {
        if (!controls.width().chooseCustomWidth(value))
            throw DocFailure{u"A line width is a number of points from 0 to 144."_s};
    } else if (name == u"width"_s) {
        // Comparing the truncated tag with the value rejects fractions: 2.5 gives tag 2, which
        // differs. The custom tag itself is refused, since a custom width needs a number of points
        // and has its own step.
        if (tag != value || tag < 0 || tag >= StrokeWidthModel::customTag)
            throw DocUsageError{u"stroke-style: width is 0 to 5 (custom-width for others)"_s};
        controls.width().choose(tag);
    } else {
        // Styles, start ends and finish ends share one tag range with bases 0, 10 and 20: "start
        // 3" chooses 13 and "end 3" chooses 23. The limit check below keeps a number from running
        // into the next group.
        const int base = name == u"style"_s ? 0 : name == u"start"_s ? 10 : 20;
        const int limit = name == u"style"_s ? 5 : 9;
        if (tag != value || tag < 0 || tag > limit)
            throw DocUsageError{u"stroke-style: %1 is 0 to %2"_s.arg(name).arg(limit)};
        controls.style().choose(base + tag);
    }
}

// The stroke style and width pop-ups run headless over a page's selection, or with nothing
// selected over a tool's defaults: their state after the reports and after each step.
int runStrokeStyle(QStringList arguments, const OpenAnswers &answers)
{
    const QString out = DocArgs::takeOption(arguments, u"-o"_s);
    // Without --page the page number is 0, which becomes the first page.
    const qsizetype pageNumber = std::max<qsizetype>(DocArgs::takePageNumber(arguments), 1);
    const QString select = DocArgs::takeOption(arguments, u"--select"_s);
    const QString tool = DocArgs::takeOption(arguments, u"--tool"_s);
    if (arguments.isEmpty())
        throw DocUsageError{u"stroke-style needs FILE"_s};
    const QString file = arguments.takeFirst();
    QList<std::pair<QString, QString>> steps;
    for (qsizetype i = 0; i < arguments.size(); i += 2) {
        // The second test catches a last step without its value, so the pair read below is always
        // complete. Names are checked here, before the file is opened, but values only when their
        // step runs.
        if (!kSteps.contains(arguments.at(i)) || i + 1 >= arguments.size())
            throw DocUsageError{u"stroke-style: steps are style S, start I, end J, width W, custom-width W"_s};
        steps.append({arguments.at(i), arguments.at(i + 1)});
    }
    bool toolOk = true;
    const int paletteState = tool.isEmpty() ? int(ToolState::edit) : tool.toInt(&toolOk);
    if (!toolOk)
        throw DocUsageError{u"stroke-style: --tool needs a palette state"_s};

    const OpenedDocument opened = openDocument(file, answers);
    const auto page = ImprintArgs::page(*opened.document, pageNumber);
    HeadlessPageView view(opened.document, 1, EditingSettings());
    view.setFirstPageInView(pageNumber - 1);
    MouseDispatch dispatch(view);
    ObjectEditCommands commands(view, dispatch.selection(), dispatch.toolState());
    StrokeControls controls(commands, dispatch.selection(), dispatch.toolState(), UserDefaults::standard());
    // Installed before the palette item, the selection and the steps, so that defaults written by
    // any of these are printed.
    controls.defaults().setWriteObserver([](const QString &key, const QString &text) {
        writeLine(u"stored %1 %2"_s.arg(key, text));
    });
    dispatch.setPaletteItem(paletteState);
    if (!select.isEmpty()) {
        // The objects are collected first and selected in one call, so the controls see them as
        // one selection.
        ObjectSelection::Items chosen;
        for (const QString &word : select.split(u','))
            chosen.append(ImprintArgs::imprint(*page, word.toLongLong()));
        dispatch.selection().select(chosen);
    }
    printState(controls);
    for (const auto &[name, argument] : steps) {
        runStep(controls, name, argument);
        printState(controls);
    }
    if (!out.isEmpty())
        saveDocument(*opened.document, out);
    return 0;
}

const DocCommand strokeStyleCommand(
    "stroke-style", "stroke-style FILE [-o OUT] [--page N --select I,...] [--tool STATE] [STEP...] (style S, start I, "
    "end J, width W, custom-width W)",
    "runs the line style and width pop-ups on a selection or a tool's defaults", runStrokeStyle, DocCommand::Needs::Gui);

} // namespace
