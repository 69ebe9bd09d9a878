/*
 * Extends Qt's file dialog with format and encryption controls whose state lives in a
 * SaveOptionsModel. User edits go from a control into the model, and refreshControls() then shows
 * the model's answer in the encryption controls. The TIFF resolution is the exception: it stays in
 * the format pop-up and joins the model's plan in plan(). accept() asks the model for a refusal
 * and closes the dialog only without one.
 */
#include "ui/window/SaveAsDialog.h"

#include <QComboBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QSignalBlocker>

using namespace Qt::StringLiterals;

namespace {

// The format pop-up's tags: 1 PDF, else a TIFF of the resolution.
constexpr int pdfTag = 1;
// Pairs of pop-up tag and pixels per inch. The constructor's pop-up and plan() both read this
// table, so a new resolution needs only a new pair with an unused tag.
const std::pair<int, int> tiffResolutions[] = {{2, 300}, {3, 200}, {4, 72}};

} // namespace

SaveAsDialog::SaveAsDialog(QWidget *parent, const DocumentProtection &protection)
    : QFileDialog(parent, tr("Save As")), m_options(protection)
{
    // Set before layout() is used below, because the grid to extend belongs to Qt's own widget
    // dialog.
    setOption(QFileDialog::DontUseNativeDialog);
    setAcceptMode(QFileDialog::AcceptSave);
    setNameFilter(tr("PDF documents (*.pdf)"));
    setDefaultSuffix(u"pdf"_s);
    // The accessory takes a new row under the existing ones, across all columns.
    if (auto *grid = qobject_cast<QGridLayout *>(layout()))
        grid->addWidget(makeAccessory(), grid->rowCount(), 0, 1, grid->columnCount());
    refreshControls();
}

QWidget *SaveAsDialog::makeAccessory()
{
    auto *accessory = new QWidget(this);
    auto *form = new QFormLayout(accessory);
    m_format = new QComboBox(accessory);
    m_format->setObjectName(u"saveFormat"_s);
    m_format->addItem(u"PDF"_s, pdfTag);
    for (const auto &[tag, pixelsPerInch] : tiffResolutions)
        m_format->addItem(tr("TIFF (%1 ppi)").arg(pixelsPerInch), tag);
    // `activated` comes only from a choice by the user, so filling the pop-ups in code does not
    // call these slots.
    connect(m_format, &QComboBox::activated, this, &SaveAsDialog::saveFormatDidChange);
    form->addRow(tr("Format:"), m_format);
    m_encryption = new QComboBox(accessory);
    m_encryption->setObjectName(u"encryption"_s);
    connect(m_encryption, &QComboBox::activated, this, &SaveAsDialog::encryptionDidChange);
    form->addRow(tr("Encryption:"), m_encryption);
    m_detail = new QLabel(accessory);
    form->addRow(QString(), m_detail);
    // Both fields start with the same text, so they agree until the user edits one.
    m_password = new QLineEdit(m_options.initialPassword(), accessory);
    m_verify = new QLineEdit(m_options.initialPassword(), accessory);
    m_password->setObjectName(u"password"_s);
    m_verify->setObjectName(u"verify"_s);
    for (QLineEdit *field : {m_password, m_verify})
        field->setEchoMode(QLineEdit::Password);
    connect(m_password, &QLineEdit::textEdited, this, [this](const QString &text) { m_options.setPassword(text); });
    connect(m_verify, &QLineEdit::textEdited, this, [this](const QString &text) { m_options.setVerification(text); });
    m_passwordTitle = new QLabel(tr("Password:"), accessory);
    m_verifyTitle = new QLabel(tr("Verify:"), accessory);
    form->addRow(m_passwordTitle, m_password);
    form->addRow(m_verifyTitle, m_verify);
    return accessory;
}

void SaveAsDialog::saveFormatDidChange()
{
    const bool pdf = m_format->currentData().toInt() == pdfTag;
    m_options.setFormat(pdf ? SavePlan::Format::pdf : SavePlan::Format::tiff);
    const QString suffix = pdf ? u"pdf"_s : u"tiff"_s;
    setNameFilter(pdf ? tr("PDF documents (*.pdf)") : tr("TIFF images (*.tiff *.tif)"));
    setDefaultSuffix(suffix);
    // The name typed so far takes the format's extension.
    const QStringList chosen = selectedFiles();
    // Only the last extension is replaced: "report.v2.pdf" becomes "report.v2.tiff". An empty name
    // is left alone, as it would otherwise turn into a bare ".tiff".
    if (!chosen.isEmpty() && !QFileInfo(chosen.first()).fileName().isEmpty())
        selectFile(QFileInfo(chosen.first()).completeBaseName() + u'.' + suffix);
    refreshControls();
}

void SaveAsDialog::encryptionDidChange()
{
    // Read before refreshControls() changes it, so that the focus moves only when the choice
    // switches the password fields on, not when they were on already.
    const bool wasEnabled = m_password->isEnabled();
    // Has to reach the model before the refresh, which empties this pop-up and selects again from
    // the model.
    m_options.setEncryptionTypeSetting(m_encryption->currentData().toUInt());
    refreshControls();
    if (m_password->isEnabled() && !wasEnabled)
        m_password->setFocus();
}

void SaveAsDialog::refreshControls()
{
    // The list is rebuilt each time because the model decides which schemes are visible. Clearing
    // loses the selection, so it is looked up again by code; a code that is not listed gives index
    // -1 and nothing is selected.
    const QSignalBlocker blocker(m_encryption);
    m_encryption->clear();
    for (const quint32 code : m_options.visibleSchemes())
        m_encryption->addItem(SaveOptionsModel::choiceTitle(code), code);
    m_encryption->setCurrentIndex(m_encryption->findData(m_options.encryptionTypeSetting()));
    m_encryption->setEnabled(m_options.schemeChoiceEnabled());
    m_detail->setText(SaveOptionsModel::encryptionDescription(m_options.encryptionTypeSetting()));
    const bool fields = m_options.passwordFieldsEnabled();
    for (QWidget *control : std::initializer_list<QWidget *>{m_password, m_verify, m_passwordTitle, m_verifyTitle})
        control->setEnabled(fields);
}

SavePlan SaveAsDialog::plan() const
{
    // Falls back to a default plan when the model has none to give.
    SavePlan plan = m_options.plan().value_or(SavePlan{});
    for (const auto &[tag, pixelsPerInch] : tiffResolutions) {
        // Tag 3 sets 200, for example. The PDF tag matches no pair, so the plan's own value stays.
        if (m_format->currentData().toInt() == tag)
            plan.tiffPixelsPerInch = pixelsPerInch;
    }
    return plan;
}

void SaveAsDialog::accept()
{
    const auto refusal = m_options.refusal();
    if (!refusal) {
        QFileDialog::accept();
        return;
    }
    // A further attempt to save while the alert is up keeps the dialog open without stacking a
    // second alert.
    if (m_alert)
        return;
    m_alert = new QMessageBox(QMessageBox::Warning, refusal->message, refusal->message, QMessageBox::Ok, this);
    m_alert->setInformativeText(refusal->informativeText);
    m_alert->setAttribute(Qt::WA_DeleteOnClose);
    // The alert deletes itself on closing. Clearing the pointer lets the next refused attempt show
    // a new one.
    connect(m_alert, &QObject::destroyed, this, [this] { m_alert = nullptr; });
    m_alert->open();
}
