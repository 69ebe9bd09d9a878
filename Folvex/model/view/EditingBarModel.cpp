/*
 * Keeps the editing bar's state and works out what the bar should show. The static functions work
 * from fixed tables and their arguments: a palette state gives a tool selector or context
 * commands, and a list of widths gives the split between bar and overflow menu. An instance holds
 * the shown group, the current palette state and the palette state last used in each group.
 * Changing the group files the outgoing palette state first, so a new one must not be stored
 * before that.
 */
#include "model/view/EditingBarModel.h"

#include "model/imprints/ImprintKind.h"
#include "model/imprints/RZPDFImprint.h"
#include "model/view/editing/ObjectSelection.h"
#include "model/view/editing/ToolState.h"

#include <QHash>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// Built on the first call and constant afterwards; the lambda lets the loops add their ranges
// before that. States 100 to 103 share one selector, as do 10 to 16, so the selector alone does
// not tell them apart.
const QHash<int, QString> &toolSelectors()
{
    static const QHash<int, QString> table = [] {
        QHash<int, QString> selectors{
            {1, u"toolEdit:"_s},          {1001, u"toolEditFine:"_s},     {3, u"toolSelectText:"_s},
            {4, u"toolSelectRect:"_s},    {5, u"toolHighlightText:"_s},   {6, u"toolMeasurement:"_s},
            {7, u"toolHand:"_s},          {20, u"toolText:"_s},           {99, u"toolScribble:"_s},
            {21, u"toolNote:"_s},         {24, u"toolComment:"_s},        {25, u"toolCloud:"_s},
            {22, u"toolURLLink:"_s},      {26, u"toolFileAttachment:"_s}, {27, u"toolSound:"_s},
            {98, u"toolPolygon:"_s},      {104, u"toolCallout:"_s},
        };
        for (int shape = 100; shape <= 103; ++shape)
            selectors.insert(shape, u"toolShapeItem:"_s);
        for (int field = 10; field <= 16; ++field)
            selectors.insert(field, u"toolFormItem:"_s);
        return selectors;
    }();
    return table;
}

struct NominalCommand
{
    QString title;
    // Shown as an image: a square button whatever the title.
    bool image = false;
};

const QHash<QString, NominalCommand> &nominalCommands()
{
    static const QHash<QString, NominalCommand> table{
        {u"makeTransparent:"_s, {u"Make Transparent"_s}},
        {u"cropImage:"_s, {u"Crop Image"_s, true}},
        {u"adjustImage:"_s, {u"Adjust Image"_s, true}},
        {u"resampleImage:"_s, {u"Resample Image…"_s}},
        {u"deskewAndAdjustImage:"_s, {u"Deskew and Adjust…"_s}},
        {u"expandImage:"_s, {u"Expand Image…"_s}},
        {u"openAttachment:"_s, {u"Open Attachment"_s}},
        {u"saveAttachmentAs:"_s, {u"Save Attachment As…"_s}},
        {u"previewAttachments:"_s, {u"Quick Look"_s, true}},
        {u"cropPageToSelection:"_s, {u"Crop Page"_s}},
        {u"cropDocumentToSelection:"_s, {u"Crop Document"_s}},
    };
    return table;
}

bool includesFileAttachments(const ObjectSelection &selection)
{
    const auto &items = selection.items();
    return std::any_of(items.cbegin(), items.cend(),
                       [](const auto &item) { return item->kind() == ImprintKind::fileAttachment; });
}

} // namespace

std::optional<QString> EditingBarModel::toolSelectorForPaletteState(int paletteState)
{
    const auto found = toolSelectors().constFind(paletteState);
    return found == toolSelectors().cend() ? std::nullopt : std::optional(*found);
}

EditingBarModel::Palette EditingBarModel::paletteForToolState(int toolState)
{
    switch (toolState) {
    case 2:
        return Palette::annotation;
    case 3:
        return Palette::drawing;
    // Group 4 has an entry in m_toolToPaletteState but ends here, so it shows no palette.
    default:
        return Palette::none;
    }
}

QString EditingBarModel::paletteName(Palette palette)
{
    switch (palette) {
    case Palette::annotation:
        return u"annotation"_s;
    case Palette::drawing:
        return u"drawing"_s;
    case Palette::none:
        break;
    }
    return u"none"_s;
}

// The order matters: layoutContextButtons fills the bar from the front of the list, so the last
// commands are the first to move into the overflow menu. A single selected image takes precedence
// over file attachments.
QStringList EditingBarModel::contextCommands(int paletteState, const ObjectSelection &selection)
{
    if (paletteState == ToolRegistry::edit) {
        if (selection.hasSingleImageSelected())
            return {u"makeTransparent:"_s,  u"cropImage:"_s,  u"adjustImage:"_s, u"resampleImage:"_s,
                    u"deskewAndAdjustImage:"_s, u"expandImage:"_s};
        if (includesFileAttachments(selection))
            return {u"openAttachment:"_s, u"saveAttachmentAs:"_s, u"previewAttachments:"_s};
        return {};
    }
    if (paletteState == ToolRegistry::selectRect)
        return {u"cropPageToSelection:"_s, u"cropDocumentToSelection:"_s};
    return {};
}

// The first pass decides whether the menu is needed, the second places the buttons. Widths 100, 60
// and 28 in 200 points add up to 212 with spacing, so 200 - 36 - 8 = 156 points are left beside
// the menu. The first button leaves 48, the second does not fit, and the third follows it into the
// menu although 28 would have fitted.
EditingBarModel::Layout EditingBarModel::layoutContextButtons(const QList<double> &widths, double available)
{
    Layout layout;
    double total = 0;
    for (const double width : widths) {
        total += buttonSpacing + width;
        layout.overflowMenu = layout.overflowMenu || total > available;
    }
    double room = available;
    if (layout.overflowMenu)
        room = overflowMenuWidth > room ? 0 : room - overflowMenuWidth - buttonSpacing;
    for (qsizetype index = 0; index < widths.size(); ++index) {
        // Once one button does not fit, the later ones go into the menu too.
        if (widths[index] > room) {
            layout.overflow.append(index);
            room = 0;
            continue;
        }
        layout.placed.append(index);
        room -= widths[index] + buttonSpacing;
    }
    return layout;
}

QString EditingBarModel::nominalTitle(const QString &command)
{
    return nominalCommands().value(command).title;
}

double EditingBarModel::nominalWidth(const QString &command)
{
    // A square image button, else 7 points a character with the bezel's 16.
    constexpr double imageButton = 28;
    // An unknown command yields a default entry with an empty title, hence a width of 16. "Crop
    // Page" has 9 characters and gets 16 + 63 = 79.
    const NominalCommand nominal = nominalCommands().value(command);
    return nominal.image ? imageButton : 16 + 7 * double(nominal.title.size());
}

EditingBarModel::EditingBarModel()
{
    // The bar starts on the annotation palette with the text-selection tool; the page view's
    // first tool change takes over.
    setToolState(2, true);
    // Replaces whatever the call above restored for group 2.
    setPaletteState(ToolRegistry::selectText);
}

int EditingBarModel::selectedButtonTag() const
{
    return m_paletteState >= secondStateOffset ? m_paletteState - secondStateOffset : m_paletteState;
}

// A group of 0 counts as 2. The restore test compares the new group with the current tool's group,
// not with the palette shown before. The first switch to group 3 answers its initial entry, 98; a
// group without an entry answers 0, which also becomes the palette state.
std::optional<int> EditingBarModel::setToolState(int toolState, bool restore)
{
    const int old = ToolState::toolStateFromPaletteState(m_paletteState);
    if (old != 0)
        m_toolToPaletteState[old] = m_paletteState;
    const int shown = toolState == 0 ? 2 : toolState;
    m_shownToolState = shown;
    if (!restore || old == shown)
        return std::nullopt;
    const int remembered = m_toolToPaletteState.value(shown, 0);
    m_paletteState = remembered;
    return remembered;
}

// The group goes first: setToolState files the old m_paletteState under its group, which the
// assignment below would otherwise have overwritten.
void EditingBarModel::toolChanged(int viewState, std::optional<int> menuState)
{
    if (viewState != 0)
        setToolState(viewState, false);
    if (menuState)
        m_paletteState = *menuState;
}
