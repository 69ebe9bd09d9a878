/*
 * Puts a new text box on a page and saves the document to the -o path. styledText takes the text
 * options and builds a formatted text document; runAddText takes the placing options, checks them
 * all before opening the file, and hands that text over to a new imprint. The imprint is then
 * given its turned corners, wrapping and comb count, fitted to its text and inserted. Option
 * readers remove what they read from the shared argument list, so the input file is what remains.
 */
#include "DocCommand.h"
#include "ImprintCommandSupport.h"
#include "OpenedDocument.h"

#include "model/document/RZPDFDocument.h"
#include "model/imprints/RZColorStrings.h"
#include "model/imprints/text/RZPDFTextImprint.h"
#include "model/page/RZPDFPage.h"
#include "model/richtext/RZTextStorageHelpers.h"

#include <QTextCursor>
#include <QTextDocument>

namespace {

// Left is the default when the option is missing. The names are compared exactly, so "Center" is
// refused.
Qt::Alignment alignmentNamed(const QString &name)
{
    if (name.isEmpty() || name == QLatin1String("left"))
        return Qt::AlignLeft;
    if (name == QLatin1String("center"))
        return Qt::AlignHCenter;
    if (name == QLatin1String("right"))
        return Qt::AlignRight;
    throw DocUsageError{QStringLiteral("--align takes left, center or right")};
}

// The colour text form ("r, g, b, a") or a colour name ("red", "#ff0000").
QColor colourNamed(const QString &text)
{
    if (text.isEmpty())
        return Qt::black;
    // The "r, g, b, a" form is tried first, and only text it cannot read goes on to Qt's colour
    // names. fromString reports failure by returning an invalid colour, not by throwing.
    if (const auto colour = RZColorStrings::colorWithString(text))
        return colour->toQColor();
    const QColor named = QColor::fromString(text);
    if (!named.isValid())
        throw DocUsageError{QStringLiteral("--color takes \"r, g, b, a\" or a colour name")};
    return named;
}

// Consumes the text options and returns the document to the caller, who owns it. Nothing here
// depends on the page or on the PDF file, so bad values are found before that file is opened.
std::unique_ptr<QTextDocument> styledText(QStringList &arguments)
{
    const QString text = DocArgs::takeOption(arguments, QStringLiteral("--text"));
    const QString family = DocArgs::takeOption(arguments, QStringLiteral("--font"));
    const double size = ImprintArgs::takeNumber(arguments, QStringLiteral("--size")).value_or(12);
    const Qt::Alignment alignment = alignmentNamed(DocArgs::takeOption(arguments, QStringLiteral("--align")));
    const QColor colour = colourNamed(DocArgs::takeOption(arguments, QStringLiteral("--color")));
    const auto alpha = ImprintArgs::takeNumber(arguments, QStringLiteral("--alpha"));
    const QString range = DocArgs::takeOption(arguments, QStringLiteral("--range"));
    // Written as a negated range so that a NaN, for which both comparisons are false, is refused
    // too. The alpha test below is built the same way.
    if (!(size > 0 && size <= 1600))
        throw DocUsageError{QStringLiteral("--size takes a point size above 0 and up to 1600")};
    if (alpha && !(*alpha >= 0 && *alpha <= 1))
        throw DocUsageError{QStringLiteral("--alpha takes a number from 0 to 1")};

    auto document = RZPDFTextImprint::newTextStorage();
    QTextCharFormat format;
    // Starting from the document's default font means that without --font only the size changes.
    QFont font = document->defaultFont();
    if (!family.isEmpty())
        font.setFamily(family);
    font.setPointSizeF(size);
    format.setFont(font);
    format.setForeground(colour);
    QTextCursor(document.get()).insertText(text, format);
    RZTextStorageHelpers::applyAlignment(*document, alignment);
    if (alpha) {
        // value() gives an empty string for a missing part, so "5" fails the length conversion
        // rather than reading past the list. "2,3" means three characters from position 2 and
        // needs a text of at least five.
        const QStringList parts = range.split(u',');
        bool okLocation = false;
        bool okLength = false;
        const int location = parts.value(0).toInt(&okLocation);
        const int length = parts.value(1).toInt(&okLength);
        const int textLength = RZTextStorageHelpers::length(*document);
        if (parts.size() != 2 || !okLocation || !okLength || location < 0 || length < 0
            || qint64(location) + length > textLength)
            throw DocUsageError{QStringLiteral("--alpha needs --range LOC,LEN inside the text")};
        // The string has the form "location,length,alpha" with alpha rounded to two decimals: 2, 3
        // and 0.456 give "2,3,0.46".
        RZTextStorageHelpers::applyAlphaString(*document,
                                               QString::asprintf("%d,%d,%.2f", location, length, *alpha));
    }
    return document;
}

// Places a text box whose top-left corner (in its own turned frame) is at --at, fitted to its
// text; with --width the box keeps that width and wraps.
int runAddText(QStringList arguments, const OpenAnswers &answers)
{
    const QString out = DocArgs::takeOption(arguments, QStringLiteral("-o"));
    const qsizetype pageNumber = DocArgs::takePageNumber(arguments);
    const auto at = ImprintArgs::takePair(arguments, QStringLiteral("--at"));
    const auto width = ImprintArgs::takeNumber(arguments, QStringLiteral("--width"));
    const double comb = ImprintArgs::takeNumber(arguments, QStringLiteral("--comb")).value_or(0);
    const double degrees = ImprintArgs::takeNumber(arguments, QStringLiteral("--rotate")).value_or(0);
    // Tested while the option is still in the list. styledText removes it, and the string it gets
    // back would not tell a missing --text from an empty one.
    if (!arguments.contains(QStringLiteral("--text")))
        throw DocUsageError{QStringLiteral("add-text needs --text T")};
    auto text = styledText(arguments);
    DocArgs::expectPositional(arguments, 1);
    if (out.isEmpty() || pageNumber == 0 || !at)
        throw DocUsageError{QStringLiteral("add-text needs -o OUT, --page N and --at X Y")};
    if (width && !(*width >= 1 && *width <= 14400))
        throw DocUsageError{QStringLiteral("--width takes 1 to 14400 points")};
    // Comparing with the floor refuses fractions: 3.5 differs from 3. A NaN is refused as well,
    // since it differs even from itself. 0 is the value when the option is missing.
    if (comb < 0 || comb > 1000 || comb != std::floor(comb))
        throw DocUsageError{QStringLiteral("--comb takes a whole number of cells up to 1000")};

    const OpenedDocument opened = openDocument(arguments.first(), answers);
    const auto page = ImprintArgs::page(*opened.document, pageNumber);
    const auto imprint = RZPDFTextImprint::imprintWithTextStorage(std::move(text), page);
    // Marks the box as being set up until doneInitialization, which is called before it goes onto
    // the page.
    imprint->setBeingInitialized(true);
    const QTransform turn = QTransform().rotate(degrees);
    // The box edges are vectors turned about the origin and then added to --at, so the top-left
    // corner stays put at any angle. The height is negative because y grows upwards. With --width
    // 200 and --rotate 90, across becomes (0, 200): from --at 100 700 the top edge runs to (100,
    // 900).
    const QPointF across = turn.map(QPointF(width.value_or(RZPDFTextImprint::kNewSize.width()), 0));
    const QPointF down = turn.map(QPointF(0, -RZPDFTextImprint::kNewSize.height()));
    // The corners go bottom left, top left, top right, bottom right, as seen in the box's own
    // turned frame.
    imprint->geometry().setControlPoints(RZControlPoints({*at + down, *at, *at + across, *at + down + across}));
    imprint->setWrap(width.has_value());
    imprint->setCombingCount(int(comb));
    // Fitting comes after wrap and comb count are set, so that it works with their final values
    // and not with the starting size used above.
    imprint->fitSizeBox();
    imprint->doneInitialization();
    const qsizetype index = page->insertImprintOnTop(imprint);
    saveDocument(*opened.document, out);
    ImprintArgs::reportAdded(pageNumber, index, *imprint);
    return 0;
}

const DocCommand addTextCommand("add-text",
                                "add-text FILE -o OUT --page N --at X Y --text T [--width W] [--font F] [--size S] "
                                "[--align left|center|right] [--color C] [--alpha A --range LOC,LEN] [--comb K] "
                                "[--rotate DEG]",
                                "places a text box on a page", runAddText, DocCommand::Needs::Gui);

} // namespace
