/*
 * Keeps one stamp editor object in step with three input fields and shows what it draws. The
 * constructor builds the form, takes the starting look and colour from the editor, connects the
 * fields and calls update() once. After that a change in a field runs update() again, which copies
 * the fields into the editor, redraws the preview and enables or disables OK.
 */
#include "ui/library/StampEditorDialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>

using namespace Qt::StringLiterals;

StampEditorDialog::StampEditorDialog(const QString &title, QWidget *parent) : QDialog(parent), m_title(title)
{
    setObjectName(u"stampEditor"_s);
    setWindowTitle(tr("New Stamp"));
    setWindowModality(Qt::WindowModal);
    auto *form = new QFormLayout(this);
    m_label = new QLineEdit(this);
    m_label->setMaxLength(UserStampEditor::kMaximumLabelLength);
    m_look = new QComboBox(this);
    m_look->addItems({tr("Dynamic"), tr("Sign Here"), tr("Standard Business")});
    m_color = new QComboBox(this);
    m_color->addItems({tr("Red"), tr("Green"), tr("Blue"), tr("Yellow"), tr("Purple"), tr("Salmon")});
    m_preview = new QLabel(this);
    m_preview->setMinimumHeight(UserStampEditor::kPreviewHeight);
    m_preview->setAlignment(Qt::AlignCenter);
    m_buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    form->addRow(tr("Label:"), m_label);
    form->addRow(tr("Look:"), m_look);
    form->addRow(tr("Colour:"), m_color);
    form->addRow(m_preview);
    form->addRow(m_buttons);

    // The item positions double as the editor's type and colour tags, so reordering the lists
    // above changes what a choice means. Both boxes are set before the signals are connected: a
    // change of the look would otherwise run update(), which hands the colour box's still unset
    // index to the editor.
    m_look->setCurrentIndex(m_editor.typeTag());
    m_color->setCurrentIndex(m_editor.colorTag());
    connect(m_label, &QLineEdit::textChanged, this, &StampEditorDialog::update);
    connect(m_look, &QComboBox::currentIndexChanged, this, &StampEditorDialog::update);
    connect(m_color, &QComboBox::currentIndexChanged, this, &StampEditorDialog::update);
    connect(m_buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(m_buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    update();
}

void StampEditorDialog::update()
{
    m_editor.setLabel(m_label->text());
    m_editor.setTypeTag(m_look->currentIndex());
    m_editor.setColorTag(m_color->currentIndex());
    const double ratio = devicePixelRatioF();
    QImage image = m_editor.preview(ratio, m_title);
    // Rounded up to a whole ratio: at 1.5 the image is marked as 2, so 200 of its pixels fill 100
    // units of the label.
    image.setDevicePixelRatio(std::ceil(ratio));
    m_preview->setPixmap(QPixmap::fromImage(image));
    // A stamp without a label shows nothing: there is nothing to store.
    m_buttons->button(QDialogButtonBox::Ok)->setEnabled(!m_editor.label().isEmpty());
}
