/*
 * Shows the selection's font, size, style and alignment in a toolbar and sends the user's changes
 * to the FontController. A change takes one route: a control computes a font or alignment, the
 * controller applies it, and refresh() reads the result back into m_model, from which showModel()
 * sets the controls. The start font is held back until the bar is shown or model() is called, and
 * refresh() does nothing before that. The font menu is gathered on a worker thread and built on
 * the main thread in portions.
 */
#include "ui/style/FontBar.h"

#include "model/commands/FontController.h"
#include "model/view/editing/MouseDispatch.h"
#include "model/view/editing/ObjectSelection.h"
#include "platform/QBLogging.h"

#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QDoubleValidator>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QThreadPool>
#include <QTimer>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace {

// Indexed by the button's id in m_alignment, so the order must match the titles and marks in the
// constructor.
const Qt::Alignment kAlignments[] = {Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignRight, Qt::AlignJustify};

} // namespace

FontBar::FontBar(MouseDispatch &dispatch, ObjectEditCommands &commands, std::function<TextEditSession *()> session,
                 const QFont &defaultFont, QWidget *parent)
    : QToolBar(tr("Font Bar"), parent), m_controller(dispatch, commands, std::move(session)),
      m_alignment(new QButtonGroup(this))
{
    setObjectName(u"fontBar"_s);
    setMovable(false);
    setFloatable(false);
    m_name = new QLabel(this);
    m_name->setMinimumWidth(160);
    addWidget(m_name);
    m_fontButton = new QToolButton(this);
    m_fontButton->setText(u"▾"_s);
    m_fontButton->setToolTip(tr("Fonts"));
    m_fontButton->setFocusPolicy(Qt::NoFocus);
    connect(m_fontButton, &QToolButton::clicked, this, &FontBar::fontButtonPressed);
    addWidget(m_fontButton);

    m_size = new QComboBox(this);
    m_size->setEditable(true);
    m_size->setInsertPolicy(QComboBox::NoInsert);
    for (const int size : {8, 9, 10, 11, 12, 14, 18, 24, 36, 48, 64, 72})
        m_size->addItem(QString::number(size));
    // Sizes allow one decimal and no exponent. The C locale fixes the decimal point as "."
    // whatever the user's settings.
    auto *validator = new QDoubleValidator(0, FontBarModel::largestSize, 1, m_size);
    validator->setNotation(QDoubleValidator::StandardNotation);
    validator->setLocale(QLocale::c());
    m_size->setValidator(validator);
    // Typing ends in editingFinished, picking from the list in activated; both lead to
    // sizeChanged().
    connect(m_size->lineEdit(), &QLineEdit::editingFinished, this, &FontBar::sizeChanged);
    connect(m_size, &QComboBox::activated, this, &FontBar::sizeChanged);
    addWidget(m_size);

    m_bold = addToggle(u"B"_s, tr("Bold"));
    // The first argument of fontWithTrait() picks the trait: true for bold here, false for italic
    // below.
    connect(m_bold, &QToolButton::clicked, this, [this](bool on) { applyFont(m_model.fontWithTrait(true, on)); });
    m_italic = addToggle(u"I"_s, tr("Italic"));
    connect(m_italic, &QToolButton::clicked, this, [this](bool on) { applyFont(m_model.fontWithTrait(false, on)); });
    m_underline = addToggle(u"U"_s, tr("Underline"));
    // The new state is the opposite of the selection's, not the button's own checked state;
    // refresh() then sets the button to what the selection really has.
    connect(m_underline, &QToolButton::clicked, this, [this] {
        m_controller.underlineSelection(!m_controller.isSelectionUnderlined());
        refresh();
    });
    addSeparator();
    const QString titles[] = {tr("Align Left"), tr("Centre"), tr("Align Right"), tr("Justify")};
    const QString marks[] = {u"⇤"_s, u"⇔"_s, u"⇥"_s, u"≡"_s};
    for (int segment = 0; segment < 4; ++segment)
        m_alignment->addButton(addToggle(marks[segment], titles[segment]), segment);
    connect(m_alignment, &QButtonGroup::idClicked, this, &FontBar::alignmentPressed);

    connect(&dispatch.selection(), &ObjectSelection::selectionChanged, this, &FontBar::refresh);
    // An editor taking or leaving the keyboard focus enables or disables the controls.
    connect(qApp, &QApplication::focusChanged, this, [this] {
        // Focus moves often across the application, so a hidden bar skips this work.
        if (isVisible())
            refresh();
    });
    // Reading the font loads it: a bar out of sight (as it starts) waits until it is first shown.
    m_startFont = defaultFont;
    populateFontMenu();
}

// Not const, because asking for the model may first have to load the start font.
const FontBarModel &FontBar::model()
{
    reflectStartFont();
    return m_model;
}

void FontBar::reflectStartFont()
{
    if (!m_startFont)
        return;
    // std::exchange empties m_startFont before refresh() runs; while it is still set, refresh()
    // returns at once and the controls would stay unset.
    m_model.reflectFont(*std::exchange(m_startFont, std::nullopt), true);
    refresh();
}

void FontBar::showEvent(QShowEvent *event)
{
    reflectStartFont();
    QToolBar::showEvent(event);
}

QToolButton *FontBar::addToggle(const QString &title, const QString &toolTip)
{
    auto *button = new QToolButton(this);
    button->setText(title);
    button->setToolTip(toolTip);
    button->setCheckable(true);
    button->setFocusPolicy(Qt::NoFocus);
    addWidget(button);
    return button;
}

void FontBar::refresh()
{
    if (m_startFont)
        return;
    m_controller.refresh(m_model);
    showModel();
}

// Only setChecked() and setters are used here, which emit no clicked(), so showing the model sends
// no command back to the controller.
void FontBar::showModel()
{
    const bool enabled = m_model.isEnabled();
    m_name->setText(m_model.name());
    m_name->setEnabled(enabled);
    m_fontButton->setEnabled(enabled);
    m_size->setEnabled(enabled);
    // Replaces whatever is in the field, which is how sizeChanged() discards text that is not a
    // size.
    m_size->setEditText(FontBarModel::sizeText(m_model.size()));
    m_bold->setChecked(m_model.isBold());
    m_bold->setEnabled(m_model.isBoldEnabled());
    m_italic->setChecked(m_model.isItalic());
    m_italic->setEnabled(m_model.isItalicEnabled());
    m_underline->setChecked(m_model.isUnderlined());
    m_underline->setEnabled(enabled);
    // An exclusive group refuses to uncheck its checked button. Switching that off lets all four
    // go blank when the model's alignment matches none of them; it is switched on again for the
    // user's clicks.
    m_alignment->setExclusive(false);
    for (int segment = 0; segment < 4; ++segment) {
        QAbstractButton *button = m_alignment->button(segment);
        button->setChecked(m_model.alignment() == kAlignments[segment]);
        button->setEnabled(enabled);
    }
    m_alignment->setExclusive(true);
}

// The menu opens with the current family's item over the name field; before the menu is built
// the button does nothing.
void FontBar::fontButtonPressed()
{
    QMenu *menu = fontMenu();
    if (!menu)
        return;
    // QFontInfo gives the family really in use, which can differ from the one requested. The
    // foundry is taken off so that the name can equal an item's text.
    const QString family = FontMenuData::familyWithoutFoundry(QFontInfo(m_model.currentFont()).family());
    QAction *current = nullptr;
    for (QAction *item : menu->actions())
        if (item->text() == family)
            current = item;
    // With a matching item the menu is placed so that this item lies at the point, 4 above the
    // name field's top; without one the menu's corner goes there.
    menu->popup(m_name->mapToGlobal(QPoint(0, -4)), current);
}

void FontBar::sizeChanged()
{
    const auto size = FontBarModel::sizeFromText(m_size->currentText());
    if (!size) {
        showModel();
        return;
    }
    applyFont(m_model.fontWithSize(*size));
}

void FontBar::alignmentPressed(int segment)
{
    // Keeps the index within the four entries of kAlignments.
    if (segment < 0 || segment > 3) {
        QBLogging::write(u"WARNING: Unexpected tag %1"_s.arg(segment));
        return;
    }
    m_controller.setAlignment(kAlignments[segment]);
    refresh();
}

void FontBar::applyFont(const QFont &font)
{
    m_controller.changeFont(font);
    refresh();
}

// The new font takes the size standing in the field, even if not yet applied, or the default size
// if the text is none. A face that yields no font changes nothing.
void FontBar::fontSelected(const QString &family, const QString &face)
{
    const double size = FontBarModel::sizeFromText(m_size->currentText()).value_or(FontBarModel::defaultSize);
    if (const auto font = FontBarModel::fontWithFace(family, face, size))
        applyFont(*font);
}

// Waits for the gathering thread, so destroying the bar early can take as long as the rest of the
// font listing.
FontBar::~FontBar()
{
    m_menuGathering.waitForDone();
}

// The worker carries the QPointer but does not look at it; the test is made on the main thread,
// where the bar lives. That is why the call is queued to qApp rather than to the bar, which may be
// gone by then.
void FontBar::populateFontMenu()
{
    m_menuGathering.start([bar = QPointer(this)] {
        QList<FontMenuData::Family> families = FontMenuData::build();
        QMetaObject::invokeMethod(
            qApp, [bar, families = std::move(families)] {
                if (bar)
                    bar->addMenuPortion(families, 0);
            },
            Qt::QueuedConnection);
    });
}

void FontBar::addMenuPortion(QList<FontMenuData::Family> families, qsizetype from)
{
    if (!m_menu)
        m_menu = new QMenu(this);
    // Each call adds at most menuPortion families and a zero timer starts the next, so events are
    // handled in between. If the portion were 20, then 45 families would take calls from 0, 20 and
    // 40, the last ending at 45. An empty list goes straight to the ready signal.
    const qsizetype end = std::min(from + menuPortion, families.size());
    for (qsizetype index = from; index < end; ++index) {
        const FontMenuData::Family &family = families.at(index);
        QAction *item = nullptr;
        // A family with a single face is chosen directly, others open a submenu of faces. The
        // actions copy the names because the list does not outlive the building.
        if (family.faces.size() == 1) {
            item = m_menu->addAction(family.name, this, [this, name = family.name, face = family.faces.first()] {
                fontSelected(name, face);
            });
        } else {
            QMenu *faces = m_menu->addMenu(family.name);
            for (const QString &face : family.faces)
                faces->addAction(face, this, [this, name = family.name, face] { fontSelected(name, face); });
            item = faces->menuAction();
        }
        // A symbol font would make its own name unreadable, so such a family keeps the menu's
        // font.
        if (!family.symbolOnly)
            item->setFont(QFont(family.name));
    }
    if (end < families.size()) {
        QTimer::singleShot(0, this, [this, families = std::move(families), end] { addMenuPortion(families, end); });
        return;
    }
    // Set before the signal, so that a receiver already finds the menu marked ready.
    m_menuReady = true;
    emit fontMenuReady();
}
