/*
 * Plays a list of steps onto a signature pad model and writes the resulting signature data to a
 * file; a second command prints the stored ink width. Once the options are taken out, the
 * remaining arguments are step names, each followed by its own words. Width and colour are set
 * before the first step, and then every step changes the same InkModel in the order written. The
 * model is finally asked for its box, strokes, picture and data.
 */
#include "DocCommand.h"

#include "model/imprints/RZColorStrings.h"
#include "model/library/LibraryPanelModel.h"
#include "model/library/LibraryStore.h"
#include "model/library/StampStore.h"
#include "model/signature/InkModel.h"
#include "platform/ApplicationInfo.h"
#include "platform/UserDefaults.h"

#include <QFile>

using namespace Qt::StringLiterals;

namespace {

// Both commands read the width under this key, so sign-width reports what sign-pad uses without
// --width.
const QString kWidthKey = u"RZSignatureWidthPopUpButtonWidth"_s;
// A word equal to one of these starts a new step wherever it stands, so it cannot serve as a
// step's argument.
const QStringList kSteps = {u"stroke"_s, u"dot"_s, u"drop"_s, u"cell"_s, u"clear"_s};

// The whole text has to be a number: "2.5" passes, "12pt" and an empty text throw.
double number(const QString &text)
{
    bool ok = false;
    const double value = text.toDouble(&ok);
    if (!ok)
        throw DocUsageError{u"sign-pad: \"%1\" is not a number"_s.arg(text)};
    return value;
}

QPointF point(const QString &text)
{
    const QStringList parts = text.split(u',');
    if (parts.size() != 2)
        throw DocUsageError{u"sign-pad: a stroke's points are X,Y"_s};
    return {number(parts[0]), number(parts[1])};
}

// The words after `at` up to the next step.
QStringList stepArguments(const QStringList &arguments, qsizetype at)
{
    // In "stroke 1,1 5,5 dot 3 4" the step at 0 gets "1,1" and "5,5", and the one at 3 gets "3"
    // and "4". A step followed directly by another gets an empty list.
    QStringList words;
    for (qsizetype i = at + 1; i < arguments.size() && !kSteps.contains(arguments[i]); ++i)
        words.append(arguments[i]);
    return words;
}

// A library panel cell (a shape, an item of the user's library, a mark) as the pad takes it
// when it is dropped or pasted there.
void addCell(InkModel &ink, const QStringList &words)
{
    if (words.size() < 2 || words.size() > 3)
        throw DocUsageError{u"sign-pad: cell CATEGORY ROW [COLUMN]"_s};
    // The stores and the panel model are built anew for each cell step.
    LibraryStore library(LibraryStore::configuredFolder(UserDefaults::standard()));
    StampStore stamps(StampStore::defaultFolder());
    const LibraryPanelModel model(library, stamps, ApplicationInfo::bundledDataPath());
    // The fraction is cut off, so "2.7" becomes 2.
    const auto whole = [](const QString &text) { return qsizetype(number(text)); };
    // A missing third word means column 0.
    ink.addItems(model.cellObjects(int(whole(words[0])), whole(words[1]), words.size() == 3 ? int(whole(words[2])) : 0,
                                   LibraryPanelModel::kStandardBusinessFamily));
}

void runStep(InkModel &ink, const QString &step, const QStringList &words)
{
    if (step == u"cell"_s) {
        addCell(ink, words);
    } else if (step == u"clear"_s) {
        ink.clear();
    } else if (step == u"drop"_s) {
        ink.addDataFromFiles(words);
    } else if (step == u"dot"_s) {
        if (words.size() != 2)
            throw DocUsageError{u"sign-pad: dot X Y"_s};
        const QPointF at(number(words[0]), number(words[1]));
        // A dot is a stroke that begins and ends at the same point, with no move between.
        ink.addPoint(InkModel::Phase::begin, at);
        ink.addPoint(InkModel::Phase::end, at);
    } else {
        // Only "stroke" gets here, since the caller passes on nothing but names from kSteps.
        if (words.isEmpty())
            throw DocUsageError{u"sign-pad: stroke X,Y …"_s};
        ink.addPoint(InkModel::Phase::begin, point(words.first()));
        // The last point ends the stroke and those between are moves: three points give begin,
        // move, end, and two give begin, end.
        for (qsizetype i = 1; i < words.size(); ++i)
            ink.addPoint(i + 1 == words.size() ? InkModel::Phase::end : InkModel::Phase::move, point(words[i]));
    }
}

// The pad written on step by step, as the mouse and drops would; its signature PDF.
int runSignPad(QStringList arguments, const OpenAnswers &)
{
    const QString out = DocArgs::takeOption(arguments, u"-o"_s);
    const QString width = DocArgs::takeOption(arguments, u"--width"_s);
    const QString color = DocArgs::takeOption(arguments, u"--color"_s);
    if (out.isEmpty())
        throw DocUsageError{u"sign-pad needs -o OUT.pdf"_s};
    // The list must start with a step, because the loop below passes over words that are not step
    // names and would silently ignore a stray one in front.
    if (arguments.isEmpty() || !kSteps.contains(arguments.first()))
        throw DocUsageError{u"sign-pad needs steps: stroke, dot, drop, cell or clear"_s};

    InkModel ink({400, 150});
    // --width takes precedence over the stored width and is used as given, without going through
    // storedWidth.
    ink.setStrokeWidth(width.isEmpty() ? InkModel::storedWidth(UserDefaults::standard().objectForKey(kWidthKey))
                                       : number(width));
    if (!color.isEmpty()) {
        QList<double> components;
        for (const QString &part : color.split(u','))
            components.append(number(part.trimmed()));
        // "1,0,0,1" has the four parts needed; "1,0,0" is refused with the same message as values
        // colorWithArray does not accept.
        const auto parsed = components.size() == 4 ? RZColorStrings::colorWithArray(components) : std::nullopt;
        if (!parsed)
            throw DocUsageError{u"--color takes R,G,B,A from 0 to 1"_s};
        ink.setColor(parsed->toQColor());
    }
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        // Words that are not step names were already handed to the step before them.
        if (kSteps.contains(arguments[i]))
            runStep(ink, arguments[i], stepArguments(arguments, i));
    }

    const QRectF box = ink.signatureBox();
    writeLine(box.isNull() ? u"box none"_s
                           : u"box %1 %2 %3 %4"_s.arg(twoDecimals(box.x()), twoDecimals(box.y()),
                                                      twoDecimals(box.width()), twoDecimals(box.height())));
    writeLine(u"strokes %1"_s.arg(ink.strokes().size()));
    writeLine(u"picture "_s + yesNo(ink.hasPicture()));
    const QByteArray pdf = ink.signatureData();
    // Checked before the output file is opened, so a pad without a signature leaves an existing
    // file untouched. The lines above have been printed by then.
    if (pdf.isEmpty())
        throw DocFailure{u"no signature"_s};
    QFile file(out);
    // A write that stores fewer bytes than the signature has counts as a failure too.
    if (!file.open(QIODevice::WriteOnly) || file.write(pdf) != pdf.size())
        throw DocFailure{u"The file \"%1\" could not be written."_s.arg(out)};
    return 0;
}

// The width the signature sheet starts with, and the pop-up item that carries the check mark.
int runSignWidth(QStringList arguments, const OpenAnswers &)
{
    DocArgs::expectPositional(arguments, 0);
    const double width = InkModel::storedWidth(UserDefaults::standard().objectForKey(kWidthKey));
    writeLine(u"width %1 tag %2"_s.arg(width).arg(InkModel::widthTag(width)));
    return 0;
}

const DocCommand signPadCommand("sign-pad", "sign-pad -o OUT.pdf [--width W] [--color C] STEP…",
                                "writes on a 400 × 150 pt signature pad (steps: stroke X,Y …, dot X Y, drop FILE…, "
                                "cell CATEGORY ROW [COLUMN] of the library panel, clear) and saves its signature PDF",
                                runSignPad, DocCommand::Needs::Gui);
const DocCommand signWidthCommand("sign-width", "sign-width", "the signature sheet's stored ink width and its pop-up item",
                                  runSignWidth);

} // namespace
