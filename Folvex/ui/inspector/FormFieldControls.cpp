/*
 * Shows the combined properties of the selected form fields and applies each user action to those
 * fields through one FieldProperties object. A new selection replaces that object and redraws the
 * controls. A user action goes through change(), which alters the fields, repaints the page view
 * and redraws the controls from the result, so the widgets only mirror the model. Redrawing sets
 * the same widgets that report user input, so their signals are blocked meanwhile; otherwise a
 * redraw would come back as a new change.
 */
#include "ui/inspector/FormFieldControls.h"

#include "model/document/RZPDFDocument.h"
#include "model/imprints/RZPDFImprint.h"
#include "platform/UserDefaults.h"
#include "ui/pageview/RZPDFDocDisplay.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

using State = FieldProperties::State;

// Any state other than on or mixed, disabled included, leaves the box unchecked; disabled greys it
// as well.
void showCheck(QCheckBox &box, const FieldProperties::Check &check)
{
    box.setEnabled(check.state != State::disabled);
    // The mixed state is offered only while it is shown.
    box.setTristate(check.state == State::mixed);
    box.setCheckState(check.state == State::on ? Qt::Checked : check.state == State::mixed ? Qt::PartiallyChecked : Qt::Unchecked);
    // An empty title keeps the caption the box already has.
    if (!check.title.isEmpty())
        box.setText(check.title);
}

void showEntry(QLineEdit &field, const FieldProperties::Entry &entry)
{
    field.setEnabled(entry.enabled);
    field.setText(entry.text);
    // A placeholder shows only while the field is empty, so the dash marks differing values
    // without becoming part of the field's text.
    field.setPlaceholderText(entry.mixed ? u"-"_s : QString());
}

// The glyphs of the six button styles, in their order: check, circle, cross, diamond, square, star.
const QString kStyleGlyphs[] = {u"✓"_s, u"●"_s, u"✕"_s, u"◆"_s, u"■"_s, u"★"_s};

} // namespace

FormFieldControls::FormFieldControls(QWidget *parent) : QWidget(parent)
{
    // Passing the widget installs this column as its layout, which addCheck() then fetches through
    // layout(). The controls therefore appear in the order of the calls below.
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    m_required = addCheck(tr("Required"), u"requiredButton"_s, &FieldProperties::setRequired);
    m_checkByDefault = addCheck(tr("Checked by Default"), u"checkByDefaultButton"_s, &FieldProperties::setCheckByDefault);
    m_multiline = addCheck(tr("Multi-line"), u"multiLineButton"_s, &FieldProperties::setMultiline);
    m_sizeToFit = addCheck(tr("Size to Fit"), u"sizeToFitButton"_s, &FieldProperties::setSizeToFit);
    m_scroll = addCheck(tr("Scroll Text"), u"scrollTextButton"_s, &FieldProperties::setScroll);
    m_hasLimit = addCheck(tr("Character Limit"), u"hasCharacterLimit"_s, &FieldProperties::setHasCharacterLimit);
    m_limit = new QLineEdit(this);
    m_limit->setObjectName(u"characterLimitField"_s);
    // A count from 0 up: a negative or too large number is never applied.
    m_limit->setValidator(new QIntValidator(0, FieldProperties::kMostCharacters, m_limit));
    // With a validator set, the signal comes only for acceptable input, so an emptied field does
    // not arrive here as a limit of 0.
    connect(m_limit, &QLineEdit::editingFinished, this, [this] {
        change([limit = m_limit->text().toLongLong()](FieldProperties &p) { p.setCharacterLimit(limit); });
    });
    auto *entries = new QGridLayout;
    entries->addWidget(m_limit, 0, 1);
    m_defaultCaption = new QLabel(tr("Default Value:"), this);
    m_default = new QLineEdit(this);
    m_default->setObjectName(u"defaultField"_s);
    connect(m_default, &QLineEdit::editingFinished, this, [this] {
        // The text is copied before change() runs, because change() ends by writing this field
        // again.
        change([text = m_default->text()](FieldProperties &p) { p.setDefaultValue(text); });
    });
    entries->addWidget(m_defaultCaption, 1, 0);
    entries->addWidget(m_default, 1, 1);
    m_tooltipCaption = new QLabel(tr("Tooltip:"), this);
    m_tooltip = new QLineEdit(this);
    m_tooltip->setObjectName(u"tooltipField"_s);
    connect(m_tooltip, &QLineEdit::editingFinished, this, [this] {
        change([text = m_tooltip->text()](FieldProperties &p) { p.setTooltip(text); });
    });
    entries->addWidget(m_tooltipCaption, 2, 0);
    entries->addWidget(m_tooltip, 2, 1);
    column->addLayout(entries);
    addChoicesTable(*column);
    auto *styles = new QHBoxLayout;
    m_styleLabel = new QLabel(tr("Style:"), this);
    styles->addWidget(m_styleLabel);
    for (int style = 0; style < int(m_styles.size()); ++style) {
        auto *button = new QToolButton(this);
        // Object names count from 1 and styles from 0: "style1Button" sets style 0.
        button->setObjectName(u"style%1Button"_s.arg(style + 1));
        button->setText(kStyleGlyphs[style]);
        button->setCheckable(true);
        // A press on the button already checked unchecks it. The redraw at the end of change()
        // puts the mark back where the model says it belongs.
        connect(button, &QToolButton::clicked, this, [this, style] {
            change([style](FieldProperties &p) { p.setStyle(style, UserDefaults::standard()); });
        });
        styles->addWidget(button);
        m_styles[size_t(style)] = button;
    }
    styles->addStretch();
    column->addLayout(styles);
    column->addStretch();
    // No selection has been given yet, so this puts the controls into their state for an empty
    // list of fields.
    showControls();
}

// The setter comes as a pointer to member, so one handler serves every check box; a new property
// needs only a setter that takes a bool.
QCheckBox *FormFieldControls::addCheck(const QString &title, const QString &name, void (FieldProperties::*set)(bool))
{
    auto *box = new QCheckBox(title, this);
    box->setObjectName(name);
    // A press on a mixed box turns it on; on and off come from the box itself.
    connect(box, &QCheckBox::clicked, this, [this, box, set] {
        // The click has already moved the box on when this runs. A mixed box steps from partly
        // checked (1) to checked (2), so the test gives true; a checked box steps to unchecked and
        // gives false.
        change([on = box->checkState() == Qt::Checked, set](FieldProperties &p) { (p.*set)(on); });
    });
    layout()->addWidget(box);
    return box;
}

void FormFieldControls::addChoicesTable(QVBoxLayout &column)
{
    m_choices = new QTableWidget(0, 2, this);
    m_choices->setObjectName(u"choicesTable"_s);
    m_choices->setHorizontalHeaderLabels({tr("Name"), tr("Export Value")});
    m_choices->horizontalHeader()->setStretchLastSection(true);
    m_choices->verticalHeader()->hide();
    m_choices->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_choices->setSelectionMode(QAbstractItemView::SingleSelection);
    // An edited cell is the option's new name or export value.
    connect(m_choices, &QTableWidget::itemChanged, this, [this](QTableWidgetItem *item) {
        // Both cells of the row are sent, since the option is replaced as a whole: editing the
        // name passes the present export value along. A cell without an item reads as empty text.
        const int row = item->row();
        const auto cell = [this, row](int col) { return m_choices->item(row, col) ? m_choices->item(row, col)->text() : QString(); };
        change([row, option = qbpdf::ChoiceOption{cell(0), cell(1)}](FieldProperties &p) { p.setChoice(row, option); });
    });
    column.addWidget(m_choices);
    auto *buttons = new QHBoxLayout;
    m_addChoice = new QPushButton(u"+"_s, this);
    m_addChoice->setObjectName(u"choicesTableAdd"_s);
    m_addChoice->setToolTip(tr("Add Item"));
    // A new option starts empty, its name ready for typing.
    connect(m_addChoice, &QPushButton::clicked, this, [this] {
        change([](FieldProperties &p) { p.addChoice({}); });
        // By the time change() returns the table has been redrawn, so the last row is looked up
        // only now. If the table is still empty, the row is -1, item() gives null and nothing is
        // opened for typing.
        if (QTableWidgetItem *name = m_choices->item(m_choices->rowCount() - 1, 0)) {
            m_choices->setCurrentItem(name);
            m_choices->editItem(name);
        }
    });
    m_removeChoice = new QPushButton(u"−"_s, this);
    m_removeChoice->setObjectName(u"choicesTableRemove"_s);
    m_removeChoice->setToolTip(tr("Remove Item"));
    connect(m_removeChoice, &QPushButton::clicked, this, [this] {
        // The row is read before the change, because the redraw may select another one.
        change([row = m_choices->currentRow()](FieldProperties &p) { p.removeChoice(row); });
    });
    // Follows the user's selection. showChoices() sets the button itself, since this signal is
    // blocked while it runs.
    connect(m_choices, &QTableWidget::itemSelectionChanged, this, [this] {
        m_removeChoice->setEnabled(m_choices->isEnabled() && m_choices->currentRow() >= 0);
    });
    buttons->addWidget(m_addChoice);
    buttons->addWidget(m_removeChoice);
    buttons->addStretch();
    column.addLayout(buttons);
}

// Hidden takes the table and its buttons away, bound enables and fills them, and any other value
// shows them greyed with the rows they last had.
void FormFieldControls::showChoices(const FieldProperties::Controls &c)
{
    const bool shown = c.choices != FieldProperties::Choices::hidden;
    const bool bound = c.choices == FieldProperties::Choices::bound;
    for (QWidget *view : {static_cast<QWidget *>(m_choices), static_cast<QWidget *>(m_addChoice),
                          static_cast<QWidget *>(m_removeChoice)}) {
        view->setVisible(shown);
        view->setEnabled(bound);
    }
    // Several choice fields leave the table as it was.
    if (!bound)
        return;
    // Read before the row count changes, since dropping rows can move the current cell.
    const int current = m_choices->currentRow();
    m_choices->setRowCount(int(c.choiceItems.size()));
    // Cells are kept and given their text, so an edit in progress keeps its item.
    for (int row = 0; row < m_choices->rowCount(); ++row) {
        const qbpdf::ChoiceOption &option = c.choiceItems.at(row);
        for (const auto &[col, text] : {std::pair{0, option.name}, std::pair{1, option.value}}) {
            // Rows new to the table have no items yet; setItem() gives the table ownership of the
            // ones made here.
            if (QTableWidgetItem *cell = m_choices->item(row, col))
                cell->setText(text);
            else
                m_choices->setItem(row, col, new QTableWidgetItem(text));
        }
    }
    // Keeps the selection at the same row where it can. If row 3 was current and 3 rows remain,
    // min(3, 2) selects row 2; with no rows left it gives -1, which is no current cell.
    m_choices->setCurrentCell(std::min(current, m_choices->rowCount() - 1), 0);
    m_removeChoice->setEnabled(m_choices->currentRow() >= 0);
}

// A null view is allowed: change() then still alters the fields but neither marks a document
// edited nor repaints.
void FormFieldControls::updateWithSelection(RZPDFDocDisplay *view, const QList<std::shared_ptr<RZPDFImprint>> &selection)
{
    m_view = view;
    m_properties = FieldProperties(selection);
    showControls();
}

void FormFieldControls::showControls()
{
    const FieldProperties::Controls c = m_properties.controls();
    // The list takes in nested children such as the table. Unblocked, its itemChanged would call
    // change(), which calls this method again.
    const QList<QWidget *> all = findChildren<QWidget *>();
    for (QWidget *widget : all)
        widget->blockSignals(true);
    showCheck(*m_required, c.required);
    showCheck(*m_checkByDefault, c.checkByDefault);
    showCheck(*m_multiline, c.multiline);
    showCheck(*m_sizeToFit, c.sizeToFit);
    showCheck(*m_scroll, c.scroll);
    showCheck(*m_hasLimit, c.hasCharacterLimit);
    showEntry(*m_limit, c.characterLimit);
    // When no default applies the caption keeps its last wording and is only greyed.
    if (c.defaultCaption != FieldProperties::DefaultCaption::none)
        m_defaultCaption->setText(c.defaultCaption == FieldProperties::DefaultCaption::defaultText ? tr("Default Value:")
                                                                                                   : tr("Checked Value:"));
    m_defaultCaption->setEnabled(c.defaultCaption != FieldProperties::DefaultCaption::none);
    showEntry(*m_default, c.defaultValue);
    m_tooltipCaption->setEnabled(c.tooltip.enabled);
    showEntry(*m_tooltip, c.tooltip);
    showChoices(c);
    m_styleLabel->setVisible(c.styles.shown);
    for (size_t style = 0; style < m_styles.size(); ++style) {
        m_styles[style]->setVisible(c.styles.shown);
        // A style that equals none of the indexes leaves every button unchecked.
        m_styles[style]->setChecked(c.styles.style == style);
    }
    // Unblocks the same widgets that were blocked above; a return placed before this loop would
    // leave the controls silent.
    for (QWidget *widget : all)
        widget->blockSignals(false);
}

void FormFieldControls::change(const std::function<void(FieldProperties &)> &apply)
{
    // With no fields selected nothing is applied, and the controls are not redrawn either.
    if (m_properties.isEmpty())
        return;
    apply(m_properties);
    const auto document = m_view ? m_view->document() : nullptr;
    if (document && m_view->window()->isVisible())
        document->setDocumentEdited(true);
    if (m_view)
        m_view->viewport()->update();
    // Reads the fields back, so the controls show what they now hold and not merely what was typed
    // or pressed.
    showControls();
}
