/*
 * Runs the dialog that sets up header and footer texts and page numbering, with a small preview.
 * The model holds the state: a control's change goes into the model, and refresh() then writes the
 * model back into the controls, their enabled state and the preview. Font and colour take another
 * way, straight into the preferences, and settings() joins them with the model's values. The
 * controls must all exist before connectControls() and refresh() run.
 */
#include "ui/pagenumbers/HeaderFooterSheet.h"

#include "services/settings/QBPreferencesManager.h"
#include "ui/pagenumbers/PageNumberingPreview.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFontDialog>
#include <QFontMetricsF>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

// The explicit range matters because a QSpinBox otherwise stops at 99.
QSpinBox *numberField(QWidget *parent, int maximum)
{
    auto *field = new QSpinBox(parent);
    field->setRange(0, maximum);
    return field;
}

} // namespace

HeaderFooterSheet::HeaderFooterSheet(QBPreferencesManager &preferences, QWidget *parent)
    : QDialog(parent), m_preferences(preferences), m_model(preferences.userDefaults())
{
    setWindowModality(Qt::WindowModal);
    setWindowTitle(tr("Header & Footer"));
    auto *layout = new QVBoxLayout(this);
    auto *top = new QHBoxLayout;
    auto *form = new QFormLayout;
    m_position = new QComboBox(this);
    // The index goes to the model as the position, 0 for the header and 1 for the footer, so the
    // order of the items is part of the meaning.
    m_position->addItems({tr("Header"), tr("Footer")});
    form->addRow(tr("Position:"), m_position);
    m_lineLabel = new QLabel(this);
    form->addRow(m_lineLabel);
    const QString labels[3] = {tr("Left Text:"), tr("Center Text:"), tr("Right Text:")};
    for (int slot = 0; slot < 3; ++slot) {
        m_texts[slot] = new QLineEdit(this);
        m_textLabels[slot] = new QLabel(labels[slot], this);
        form->addRow(m_textLabels[slot], m_texts[slot]);
    }
    top->addLayout(form);
    m_preview = new PageNumberingPreview(this);
    top->addWidget(m_preview, 0, Qt::AlignTop);
    layout->addLayout(top);
    layout->addWidget(buildNumberOptions());
    m_advanced = new QCheckBox(tr("Show Advanced Options"), this);
    layout->addWidget(m_advanced);
    layout->addWidget(buildAdvancedOptions());

    auto *fontRow = new QHBoxLayout;
    m_fontExample = new QLabel(this);
    m_fontExample->setAlignment(Qt::AlignCenter);
    m_fontExample->setMinimumWidth(160);
    fontRow->addWidget(m_fontExample, 1);
    fontRow->addWidget(new QPushButton(tr("Font…"), this));
    fontRow->addWidget(new QPushButton(tr("Color…"), this));
    layout->addLayout(fontRow);
    // The buttons are fetched by their place in the row: 0 is the example label, 1 Font and 2
    // Color. A widget added before them would shift the indexes and break the casts or swap the
    // handlers.
    connect(static_cast<QPushButton *>(fontRow->itemAt(1)->widget()), &QPushButton::clicked, this,
            &HeaderFooterSheet::selectFont);
    connect(static_cast<QPushButton *>(fontRow->itemAt(2)->widget()), &QPushButton::clicked, this,
            &HeaderFooterSheet::selectColor);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Cancel, this);
    m_insert = buttons->addButton(tr("Insert"), QDialogButtonBox::AcceptRole);
    m_insert->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &HeaderFooterSheet::insertPressed);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    connectControls();
    refresh();
    updateFontExample();
}

QWidget *HeaderFooterSheet::buildNumberOptions()
{
    auto *box = new QWidget(this);
    auto *form = new QFormLayout(box);
    form->setContentsMargins(0, 0, 0, 0);
    m_numbering = new QCheckBox(tr("Page Numbering"), box);
    form->addRow(m_numbering);
    m_alignment = new QComboBox(box);
    // The model receives and returns the bare index for the alignment, as it does for the format
    // below, so reordering either list would change what a chosen entry means.
    m_alignment->addItems({tr("Left"), tr("Center"), tr("Right"), tr("Inside"), tr("Outside")});
    form->addRow(tr("Alignment:"), m_alignment);
    m_format = new QComboBox(box);
    m_format->addItems({tr("1, 2, 3, …"), tr("a, b, c, …"), tr("A, B, C, …"), tr("i, ii, iii, …"),
                        tr("I, II, III, …"), tr("Bates Numbering")});
    form->addRow(tr("Format:"), m_format);
    // The prefix and digits rows sit in a widget of their own, so that refresh() can show or hide
    // them together.
    m_batesOptions = new QWidget(box);
    auto *bates = new QFormLayout(m_batesOptions);
    bates->setContentsMargins(0, 0, 0, 0);
    m_prefix = new QLineEdit(m_batesOptions);
    bates->addRow(tr("Prefix:"), m_prefix);
    m_digits = numberField(m_batesOptions, 64);
    bates->addRow(tr("Digits:"), m_digits);
    form->addRow(m_batesOptions);
    m_startingPage = numberField(box, 99999999);
    form->addRow(tr("Start at:"), m_startingPage);
    m_firstPage = new QCheckBox(tr("Show on First Page"), box);
    form->addRow(m_firstPage);
    return box;
}

QWidget *HeaderFooterSheet::buildAdvancedOptions()
{
    m_advancedOptions = new QWidget(this);
    auto *form = new QFormLayout(m_advancedOptions);
    form->setContentsMargins(0, 0, 0, 0);
    m_template = new QComboBox(m_advancedOptions);
    m_template->setEditable(true);
    m_template->addItems({QStringLiteral("&[Page]"), tr("Page &[Page]"), tr("Page &[Page] of &[Pages]"),
                          tr("&[Page] of &[Pages]"), QStringLiteral("- &[Page] -")});
    form->addRow(tr("Template:"), m_template);
    auto *fields = new QHBoxLayout;
    auto *page = new QPushButton(tr("Insert Page Number"), m_advancedOptions);
    auto *pages = new QPushButton(tr("Insert Number of Pages"), m_advancedOptions);
    for (QPushButton *button : {page, pages}) {
        // Push buttons in a dialog are auto-default, so one of these would take Return from Insert
        // while it has the focus.
        button->setAutoDefault(false);
        fields->addWidget(button);
    }
    connect(page, &QPushButton::clicked, this, &HeaderFooterSheet::insertPageNumber);
    connect(pages, &QPushButton::clicked, this, &HeaderFooterSheet::insertNumberOfPages);
    form->addRow(fields);
    auto *range = new QHBoxLayout;
    m_from = new QLineEdit(m_advancedOptions);
    m_to = new QLineEdit(m_advancedOptions);
    // The validator keeps letters and signs out, so readRange() can convert text that is not blank
    // without checking for failure.
    for (QLineEdit *field : {m_from, m_to})
        field->setValidator(new QIntValidator(0, 999999, field));
    range->addWidget(m_from);
    range->addWidget(new QLabel(tr("to"), m_advancedOptions));
    range->addWidget(m_to);
    form->addRow(tr("Pages:"), range);
    m_leftMargin = numberField(m_advancedOptions, 9999);
    m_rightMargin = numberField(m_advancedOptions, 9999);
    m_verticalMargin = numberField(m_advancedOptions, 9999);
    form->addRow(tr("Left Margin:"), m_leftMargin);
    form->addRow(tr("Right Margin:"), m_rightMargin);
    form->addRow(tr("Vertical Margin:"), m_verticalMargin);
    return m_advancedOptions;
}

void HeaderFooterSheet::connectControls()
{
    // Joins a control to a model setter and always refreshes after the setter, so the controls
    // show what the model made of the value. `apply` is captured by copy because the connection
    // outlives this call.
    const auto changed = [this](auto signal, auto *control, auto apply) {
        connect(control, signal, this, [this, apply](auto value) {
            apply(value);
            refresh();
        });
    };
    changed(&QComboBox::activated, m_position, [this](int index) { m_model.setPosition(index); });
    changed(&QComboBox::activated, m_alignment, [this](int index) { m_model.setAlignment(index); });
    changed(&QComboBox::activated, m_format, [this](int index) { m_model.setFormat(index); });
    changed(&QCheckBox::toggled, m_numbering, [this](bool on) { m_model.setPageNumberingEnabled(on); });
    changed(&QCheckBox::toggled, m_firstPage, [this](bool on) { m_model.setShowOnFirstPage(on); });
    changed(&QCheckBox::toggled, m_advanced, [this](bool on) { m_model.setShowAdvancedOptions(on); });
    // textEdited reports typing but not setText(), so refresh() can write the field without coming
    // back here.
    changed(&QLineEdit::textEdited, m_prefix, [this](const QString &text) { m_model.setPrefix(text); });
    changed(&QSpinBox::valueChanged, m_digits, [this](int value) { m_model.setDigits(quint64(value)); });
    changed(&QSpinBox::valueChanged, m_startingPage, [this](int value) { m_model.setStartingPage(quint64(value)); });
    changed(&QSpinBox::valueChanged, m_leftMargin, [this](int value) { m_model.setLeftMargin(quint64(value)); });
    changed(&QSpinBox::valueChanged, m_rightMargin, [this](int value) { m_model.setRightMargin(quint64(value)); });
    changed(&QSpinBox::valueChanged, m_verticalMargin, [this](int value) { m_model.setVerticalMargin(quint64(value)); });
    // editTextChanged covers both typing and picking a ready-made template, so the combo box needs
    // no second connection.
    changed(&QComboBox::editTextChanged, m_template, [this](const QString &text) { m_model.setTemplateString(text); });
    changed(&QLineEdit::textEdited, m_texts[0], [this](const QString &text) { m_model.setLeftField(text); });
    changed(&QLineEdit::textEdited, m_texts[1], [this](const QString &text) { m_model.setCenterField(text); });
    changed(&QLineEdit::textEdited, m_texts[2], [this](const QString &text) { m_model.setRightField(text); });
    // The range is read when editing ends, not at each key, because refresh() rewrites both fields
    // and would disturb a half-typed number.
    for (QLineEdit *field : {m_from, m_to})
        connect(field, &QLineEdit::editingFinished, this, &HeaderFooterSheet::readRange);
}

// Reads both fields whichever one was finished. Blank text clears the bound in the model rather
// than setting page 0, which is what toULongLong() would return for it.
void HeaderFooterSheet::readRange()
{
    const auto apply = [](QLineEdit *field, auto set, auto clear) {
        if (field->text().trimmed().isEmpty())
            clear();
        else
            set(field->text().toULongLong());
    };
    apply(m_from, [this](quint64 page) { m_model.setFromPageNumber(page); }, [this] { m_model.clearFromPageNumber(); });
    apply(m_to, [this](quint64 page) { m_model.setToPageNumber(page); }, [this] { m_model.clearToPageNumber(); });
    refresh();
}

void HeaderFooterSheet::setPageCount(quint64 count)
{
    m_model.setPageCount(count);
    refresh();
}

// The font and colour are read from the preferences at each call, so a choice made in the dialog
// is included without passing through the model.
QVariantMap HeaderFooterSheet::settings() const
{
    return m_model.settings(m_preferences.pageNumberingFont(), m_preferences.pageNumberingColor());
}

void HeaderFooterSheet::insertField(const QString &field)
{
    QLineEdit *editor = m_template->lineEdit();
    const bool editing = editor->hasFocus();
    // With a selection the cursor may stand at either end, so the start is taken from the
    // selection: with &[Page] selected in "Page &[Page]" the model gets start 5 and length 7. If
    // the editor lacks the focus, it gets 0 and 0.
    const qsizetype start = editing ? (editor->hasSelectedText() ? editor->selectionStart() : editor->cursorPosition()) : 0;
    const qsizetype length = editing ? editor->selectedText().size() : 0;
    const qsizetype caret = m_model.insertField(field, start, length);
    refresh();
    // Must follow refresh(), whose setEditText() moves the cursor to the end of the text.
    editor->setCursorPosition(int(caret));
}

void HeaderFooterSheet::selectFont()
{
    bool chosen = false;
    const QFont font = QFontDialog::getFont(&chosen, m_preferences.pageNumberingFont(), this, tr("Font"));
    // The font goes into the preferences at once and does not wait for Insert; a cancelled font
    // dialog leaves `chosen` false and the preference as it was.
    if (chosen)
        m_preferences.setPageNumberingFont(font);
    updateFontExample();
}

void HeaderFooterSheet::selectColor()
{
    const QColor color = QColorDialog::getColor(m_preferences.pageNumberingColor(), this, tr("Color"));
    // A cancelled colour dialog returns an invalid colour, which must not replace the stored one.
    if (color.isValid())
        m_preferences.setPageNumberingColor(color);
    updateFontExample();
}

// Shows the font's name and real size, drawn in that font and colour at the size the model picks
// for the label's width. A 12 point font reads "12.00" after its family name, even if the sample
// is drawn at another size.
void HeaderFooterSheet::updateFontExample()
{
    const QFont font = m_preferences.pageNumberingFont();
    const QString sample = QStringLiteral("%1 %2").arg(font.family()).arg(font.pointSizeF(), 0, 'f', 2);
    QFont shown = font;
    // Before the first layout the label may be narrower than its minimum, so at least the 160 set
    // in the constructor is offered.
    const qreal size = HeaderFooterModel::fontSampleSize(font.pointSizeF(), std::max(m_fontExample->width(), m_fontExample->minimumWidth()),
                                                          [&](qreal points) {
        shown.setPointSizeF(points);
        return QFontMetricsF(shown).size(Qt::TextSingleLine, sample);
    });
    // The measuring callback changes `shown` as it goes, so the size finally picked has to be set
    // again.
    shown.setPointSizeF(size);
    m_fontExample->setFont(shown);
    m_fontExample->setStyleSheet(QStringLiteral("color: %1").arg(m_preferences.pageNumberingColor().name()));
    m_fontExample->setText(sample);
    // The label is at least as tall as a text field, and taller for large fonts: a font height of
    // 30.5 gives int(36.5) = 36.
    m_fontExample->setMinimumHeight(int(std::max(m_texts[2]->sizeHint().height(),
                                                 int(QFontMetricsF(shown).height() + 6))));
}

// Copies the model into the controls and never the other way, so it can run after any change and
// before the dialog is shown.
void HeaderFooterSheet::refresh()
{
    // These controls signal on changes made by code too, or are held back along with those that
    // do; without the blockers a refresh would call model setters and start further refreshes. The
    // line edits are left out because textEdited and editingFinished do not follow from setText().
    const QSignalBlocker blockers[] = {QSignalBlocker(m_position), QSignalBlocker(m_alignment), QSignalBlocker(m_format),
                                       QSignalBlocker(m_numbering), QSignalBlocker(m_firstPage), QSignalBlocker(m_advanced),
                                       QSignalBlocker(m_digits),    QSignalBlocker(m_startingPage),
                                       QSignalBlocker(m_leftMargin), QSignalBlocker(m_rightMargin),
                                       QSignalBlocker(m_verticalMargin), QSignalBlocker(m_template)};
    m_position->setCurrentIndex(m_model.position() ? 1 : 0);
    m_lineLabel->setText(m_model.lineLabel());
    m_alignment->setCurrentIndex(m_model.alignment());
    m_format->setCurrentIndex(m_model.format());
    m_numbering->setChecked(m_model.pageNumberingEnabled());
    m_firstPage->setChecked(m_model.showOnFirstPage());
    m_advanced->setChecked(m_model.showAdvancedOptions());
    // setText() puts the cursor at the end, so it is skipped when nothing differs; otherwise
    // typing in the middle of the prefix would make the cursor jump. The template and the three
    // texts are compared for the same reason.
    if (m_prefix->text() != m_model.prefix())
        m_prefix->setText(m_model.prefix());
    // Limited before the cast, so that a huge value cannot turn negative as an int. A model value
    // of 200 shows as 64 and stays 200 in the model.
    m_digits->setValue(int(std::min<quint64>(m_model.digits(), 64)));
    // The range comes before the value because a spin box clamps to its current range: with a
    // maximum still at 26, a start of 500 would show as 26.
    m_startingPage->setRange(int(m_model.startingPageMin()), int(m_model.startingPageMax()));
    m_startingPage->setValue(int(m_model.startingPage()));
    if (m_template->currentText() != m_model.templateString())
        m_template->setEditText(m_model.templateString());
    m_from->setText(QString::number(m_model.fromPageNumber()));
    m_to->setText(QString::number(m_model.toPageNumber()));
    m_leftMargin->setValue(int(m_model.leftMargin()));
    m_rightMargin->setValue(int(m_model.rightMargin()));
    m_verticalMargin->setValue(int(m_model.verticalMargin()));
    m_batesOptions->setVisible(m_model.showBatesOptions());
    m_advancedOptions->setVisible(m_model.showAdvancedOptions());

    // The model decides which texts can be edited and what the left one is called; the label is
    // greyed together with its field.
    const HeaderFooterModel::FieldStatus status = m_model.fieldStatus();
    const QString fields[3] = {m_model.leftField(), m_model.centerField(), m_model.rightField()};
    for (int slot = 0; slot < 3; ++slot) {
        if (m_texts[slot]->text() != fields[slot])
            m_texts[slot]->setText(fields[slot]);
        m_texts[slot]->setEnabled(status.enabled[slot]);
        m_textLabels[slot]->setEnabled(status.enabled[slot]);
    }
    m_textLabels[0]->setText(status.leftLabel);
    m_insert->setEnabled(m_model.insertEnabled());
    // The values are matched by position, so their order must follow the preview's state type. Of
    // the texts, the preview learns just whether each is empty.
    m_preview->setState({m_model.position(), m_model.alignment(), m_model.pageNumberingEnabled(),
                         !m_model.leftOtherText().isEmpty(), !m_model.centerText().isEmpty(),
                         !m_model.rightText().isEmpty()});
    // Hiding or showing the Bates and advanced rows changes the space needed, so the dialog is
    // fitted again.
    adjustSize();
}

void HeaderFooterSheet::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Typing starts in a text, not in a pop-up that a stray key would change.
    for (QLineEdit *field : m_texts) {
        // Takes the first enabled text from left to right: with the left one disabled the centre
        // gets the focus, and with none enabled the focus stays where it was.
        if (field->isEnabled()) {
            field->setFocus();
            break;
        }
    }
}

void HeaderFooterSheet::insertPressed()
{
    // Comes before accept(), which ends the dialog and emits its signals, so that handlers of
    // those find the defaults already written.
    m_model.writeDefaults();
    accept();
}
