/*
 * Keeps the tools as rows of one vector that lives as long as the program and can change while it
 * runs. A built-in row ties a palette number to plain functions: a factory for the press, a
 * finisher for the release and a matcher that recognises finished objects, each left empty where
 * the tool has none. find, tools, add and remove all reach the rows through table(), so whichever
 * is called first builds the built-in rows before it does its own work. The small functions at the
 * top are the matchers and factories that the table needs beyond those of the tool classes.
 */
#include "model/view/tools/ToolRegistry.h"

#include "model/annotations/RZPDFAnnotationCallout.h"
#include "model/annotations/RZPDFAnnotationFileAttachment.h"
#include "model/annotations/RZPDFAnnotationLine.h"
#include "model/annotations/RZPDFAnnotationLink.h"
#include "model/annotations/RZPDFAnnotationSound.h"
#include "model/imprints/RZPDFScribbleImprint.h"
#include "model/imprints/text/RZPDFTextImprint.h"
#include "model/page/RZPDFPage.h"
#include "model/view/tools/AnnotationTools.h"
#include "model/view/tools/FormFieldTools.h"
#include "model/view/tools/StrokeTools.h"

#include <QBPDFKit/annotations/QBPDFAnnotationFreeText.h>

#include <QtGlobal>

#include <algorithm>
#include <typeinfo>

namespace {

using Action = ToolDescriptor::Action;
using Family = ToolDescriptor::Family;
using Drawing = ToolDescriptor::Drawing;
using Rule = ToolDescriptor::CursorRule;
using RZCursorTable::Cursor;

// The cast also succeeds for classes derived from Kind, so a row using this accepts subclasses
// too. Matchers can overlap: the rectangle, circle, polygon and rounded rectangle rows all use
// isKind<RZPDFStrokeImprint>, so one stroke object matches all four, whichever tool made it. A
// match therefore does not tell which tool an object came from.
template <class Kind>
bool isKind(const RZPDFImprint &imprint)
{
    return dynamic_cast<const Kind *>(&imprint) != nullptr;
}

// A cloud is a free text annotation whose engine annotation has a cloud value other than 0. An
// object of another class, or one without an engine annotation, is no cloud. The free text row's
// matcher looks at the class alone, so a cloud matches that row as well as its own.
bool isCloud(const RZPDFImprint &imprint)
{
    const auto *box = dynamic_cast<const RZPDFAnnotationFreeText *>(&imprint);
    const auto engine = box ? box->pdfAnnotation() : nullptr;
    return engine && engine->cloud() != 0;
}

// A callout, and not a kind made from it.
bool isExactlyCallout(const RZPDFImprint &imprint)
{
    // typeid on a reference gives the object's real class and needs an exact match, where the
    // dynamic_cast in isKind would also let derived classes through.
    return typeid(imprint) == typeid(RZPDFAnnotationCallout);
}

// An empty callout on the page; the drag lays it out.
std::shared_ptr<RZPDFImprint> newCallout(const std::shared_ptr<RZPDFPage> &page, QPointF)
{
    return RZPDFAnnotationCallout::imprintWithString(QString(), QString(), page);
}

// Passes the point before the page, the reverse of the Factory signature, so attachmentAt needs
// this wrapper to stand in a row; newSound does the same for soundAt.
std::shared_ptr<RZPDFImprint> newAttachment(const std::shared_ptr<RZPDFPage> &page, QPointF start)
{
    return RZPDFAnnotationFileAttachment::attachmentAt(start, page);
}

std::shared_ptr<RZPDFImprint> newSound(const std::shared_ptr<RZPDFPage> &page, QPointF start)
{
    return RZPDFAnnotationSound::soundAt(start, page);
}

// The rows in menu order, which is not the order of the palette numbers: the highlighter (5)
// stands before the rectangle selection (4). Code that needs a certain tool has to look it up by
// number, not by position.
std::vector<ToolDescriptor> builtInTools()
{
    using T = ToolRegistry;
    // Fields a row leaves out keep the defaults of ToolDescriptor: the create action, box drawing,
    // the objects cursor rule, no annotation, and empty functions. The rectangle row, for one,
    // names neither action nor drawing and so creates an object that grows as a box. Named fields
    // must follow the order in which the struct declares them, or the row does not compile. The
    // third value in a cursor is inSecondPane, so a row that gives only two is refused in a
    // split's second pane.
    return {
        {.number = T::edit, .label = QT_TRANSLATE_NOOP("ToolRegistry", "Select Objects"), .shortcut = "Ctrl+1",
         .action = Action::selectObjects},
        {.number = T::selectText, .label = QT_TRANSLATE_NOOP("ToolRegistry", "Select Text"), .shortcut = "Ctrl+2",
         .action = Action::selectTextAndFillForms, .cursor = {Rule::text, std::nullopt, true}},
        {.number = T::highlighter, .label = QT_TRANSLATE_NOOP("ToolRegistry", "Highlight Text"),
         .shortcut = "Ctrl+Shift+H", .action = Action::highlightText, .drawing = Drawing::freeHand,
         .cursor = {Rule::text, Cursor::Highlighter}, .factory = &StrokeTools::highlight},
        {.number = T::selectRect, .label = QT_TRANSLATE_NOOP("ToolRegistry", "Select Rectangle"), .shortcut = "Ctrl+3",
         .action = Action::selectRect, .cursor = {Rule::region, Cursor::Crosshair, true}},
        {.number = T::hand, .label = QT_TRANSLATE_NOOP("ToolRegistry", "Hand"), .shortcut = "Ctrl+4",
         .action = Action::hand, .cursor = {Rule::hand, Qt::OpenHandCursor, true}},
        {.number = T::measurement, .label = QT_TRANSLATE_NOOP("ToolRegistry", "Measure"), .shortcut = "Ctrl+5",
         .action = Action::measure, .cursor = {Rule::objects, std::nullopt, true}},
        {.number = T::scribble, .label = QT_TRANSLATE_NOOP("ToolRegistry", "Scribble"), .shortcut = "Ctrl+6",
         .family = Family::scribble, .drawing = Drawing::freeHand, .makesAnnotation = true,
         .factory = &StrokeTools::scribble, .matcher = &isKind<RZPDFScribbleImprint>},
        {.number = T::line, .label = QT_TRANSLATE_NOOP("ToolRegistry", "Line"), .shortcut = "Ctrl+7",
         .family = Family::shape, .drawing = Drawing::line, .makesAnnotation = true, .factory = &AnnotationTools::line,
         .finisher = &AnnotationTools::finishLine, .matcher = &isKind<RZPDFAnnotationLine>},
        {.number = T::rectangleShape, .label = QT_TRANSLATE_NOOP("ToolRegistry", "Rectangle"), .shortcut = "Ctrl+8",
         .family = Family::shape, .makesAnnotation = true, .factory = &StrokeTools::rectangle,
         .matcher = &isKind<RZPDFStrokeImprint>},
        {.number = T::circleShape, .label = QT_TRANSLATE_NOOP("ToolRegistry", "Circle"), .shortcut = "Ctrl+9",
         .family = Family::shape, .makesAnnotation = true, .factory = &StrokeTools::circle,
         .matcher = &isKind<RZPDFStrokeImprint>},
        {.number = T::selectFine, .label = QT_TRANSLATE_NOOP("ToolRegistry", "Select Page Content"),
         .shortcut = "Ctrl+0", .action = Action::selectFine, .cursor = {Rule::fine, Cursor::FineSelect}},
        {.number = T::formTextField, .label = QT_TRANSLATE_NOOP("ToolRegistry", "Text Field"),
         .family = Family::formField, .factory = &FormFieldTools::textField, .finisher = &FormFieldTools::finish},
        {.number = T::formCheckBox, .label = QT_TRANSLATE_NOOP("ToolRegistry", "Check Box"),
         .family = Family::formField, .factory = &FormFieldTools::checkBox, .finisher = &FormFieldTools::finish},
        {.number = T::formRadioButton, .label = QT_TRANSLATE_NOOP("ToolRegistry", "Radio Button"),
         .family = Family::formField, .factory = &FormFieldTools::radioButton, .finisher = &FormFieldTools::finish},
        {.number = T::formPopUpChoice, .label = QT_TRANSLATE_NOOP("ToolRegistry", "Combo Box"),
         .family = Family::formField, .factory = &FormFieldTools::comboBox, .finisher = &FormFieldTools::finish},
        {.number = T::formListChoice, .label = QT_TRANSLATE_NOOP("ToolRegistry", "List Box"),
         .family = Family::formField, .factory = &FormFieldTools::listBox, .finisher = &FormFieldTools::finish},
        {.number = T::formSignature, .label = QT_TRANSLATE_NOOP("ToolRegistry", "Signature Field"),
         .family = Family::formField, .factory = &FormFieldTools::signatureField, .finisher = &FormFieldTools::finish},
        {.number = T::formSubmit, .label = QT_TRANSLATE_NOOP("ToolRegistry", "Submit Button"),
         .family = Family::formField, .factory = &FormFieldTools::submitButton, .finisher = &FormFieldTools::finish},
        // The tools below have no menu item yet.
        {.number = T::textImprint, .family = Family::text, .makesAnnotation = true,
         .cursor = {Rule::textBox, Qt::IBeamCursor}, .factory = &AnnotationTools::textBox,
         .finisher = &AnnotationTools::finishText, .matcher = &isKind<RZPDFTextImprint>},
        {.number = T::note, .family = Family::markup, .makesAnnotation = true, .factory = &AnnotationTools::note,
         .finisher = &AnnotationTools::finishNote},
        {.number = T::urlLink, .family = Family::markup, .makesAnnotation = true, .factory = &AnnotationTools::link,
         .matcher = &isKind<RZPDFAnnotationLink>},
        {.number = T::freeText, .family = Family::markup, .makesAnnotation = true, .factory = &AnnotationTools::comment,
         .finisher = &AnnotationTools::finishText, .matcher = &isKind<RZPDFAnnotationFreeText>},
        {.number = T::cloud, .family = Family::markup, .makesAnnotation = true, .factory = &AnnotationTools::cloud,
         .finisher = &AnnotationTools::finishText, .matcher = &isCloud},
        {.number = T::fileAttachment, .family = Family::markup, .makesAnnotation = true, .factory = &newAttachment},
        {.number = T::sound, .family = Family::markup, .makesAnnotation = true, .factory = &newSound},
        {.number = T::polygon, .family = Family::polygon, .drawing = Drawing::polygon, .makesAnnotation = true,
         .factory = &StrokeTools::polygon, .matcher = &isKind<RZPDFStrokeImprint>},
        {.number = T::roundedRectangleShape, .family = Family::shape, .makesAnnotation = true,
         .factory = &StrokeTools::roundedRectangle, .matcher = &isKind<RZPDFStrokeImprint>},
        {.number = T::callout, .family = Family::callout, .makesAnnotation = true, .factory = &newCallout,
         .matcher = &isExactlyCallout},
    };
}

} // namespace

// The only way to the rows that allows changes; it is private, and tools() hands the same vector
// out as const.
std::vector<ToolDescriptor> &ToolRegistry::table()
{
    // Built on the first call and kept afterwards, so tools added or removed later are not undone
    // by another call.
    static std::vector<ToolDescriptor> tools = builtInTools();
    return tools;
}

// Searches from the front and stops at the first row with the number. Numbers stay unique because
// the built-in ones differ and add replaces rather than doubles, so the first match is the only
// one. No built-in row has the number 2, for example, so find(2) answers nullptr unless such a
// tool was added.
const ToolDescriptor *ToolRegistry::find(int number)
{
    const auto &tools = table();
    const auto found = std::find_if(tools.cbegin(), tools.cend(), [number](const ToolDescriptor &tool) {
        return tool.number == number;
    });
    // The pointer goes straight into the vector, which may move its rows when it grows or closes a
    // gap.
    return found == tools.cend() ? nullptr : &*found;
}

const std::vector<ToolDescriptor> &ToolRegistry::tools()
{
    return table();
}

// Takes the row by value so that it can be moved into the table. A replacement is whole: nothing
// is merged from the old row, and fields left at their defaults lose what the old row had there.
void ToolRegistry::add(ToolDescriptor tool)
{
    auto &tools = table();
    const auto same = std::find_if(tools.begin(), tools.end(), [&tool](const ToolDescriptor &each) {
        return each.number == tool.number;
    });
    // The search reads tool.number, so the row is moved from only after it. A tool added with
    // number 7 to the untouched table takes the hand's place as the fifth row, while one with an
    // unused number goes to the end.
    if (same == tools.end())
        tools.push_back(std::move(tool));
    else
        *same = std::move(tool);
}

// Works on built-in rows too, and nothing here brings them back: adding the same number later puts
// the tool at the end, not in its former place. A number without a row changes nothing.
void ToolRegistry::remove(int number)
{
    std::erase_if(table(), [number](const ToolDescriptor &tool) { return tool.number == number; });
}
