/*
 * Shows how the current document is protected and lets its owner change the permissions and the
 * owner password. Whether the owner password has been entered governs most controls: without it
 * the permissions are shown but cannot be changed. Each user action locks the weakly held
 * document, changes it and calls refresh(), which sets every control from the document again.
 * Entering an owner password or setting a new one also emits documentUnlocked(), so that other
 * views can reread the permissions.
 */
#include "ui/inspector/SecurityView.h"

#include "model/document/DocumentProtection.h"
#include "model/document/RZPDFDocument.h"
#include "ui/inspector/OwnerPasswordDialog.h"

#include <QBPDFKit/document/QBPDFDocument.h>
#include <QBPDFKit/security/QBPDFEncryptionType.h>

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using Permission = PermissionsModel::Permission;

SecurityView::SecurityView(QWidget *parent) : QWidget(parent)
{
    auto *column = new QVBoxLayout(this);
    auto *owner = new QFormLayout;
    m_ownerPassword = new QLineEdit(this);
    m_ownerPassword->setObjectName(u"ownerPassword"_s);
    m_ownerPassword->setEchoMode(QLineEdit::Password);
    m_ownerPassword->setPlaceholderText(tr("Owner password"));
    connect(m_ownerPassword, &QLineEdit::returnPressed, this, [this] { ownerPasswordEntered(m_ownerPassword->text()); });
    owner->addRow(tr("Owner password:"), m_ownerPassword);
    column->addLayout(owner);
    m_addChange = new QPushButton(this);
    m_addChange->setObjectName(u"addChange"_s);
    connect(m_addChange, &QPushButton::clicked, this, &SecurityView::addChangeOwnerPassword);
    column->addWidget(m_addChange);
    column->addWidget(new QLabel(tr("Permissions"), this));
    m_presets = new QComboBox(this);
    m_presets->setObjectName(u"presets"_s);
    // Each entry carries its preset number as data, and both reading and selecting go by that
    // number, so the order of the entries is free.
    m_presets->addItem(tr("Allow everything"), int(PermissionsModel::everything));
    m_presets->addItem(tr("Print, fill forms and annotate"), int(PermissionsModel::annotateAndFill));
    m_presets->addItem(tr("Print and fill forms"), int(PermissionsModel::fillOnly));
    m_presets->addItem(tr("Nothing"), int(PermissionsModel::nothing));
    m_presets->addItem(tr("Custom"), int(PermissionsModel::custom));
    // activated comes only from a choice by the user, not from setCurrentIndex() in refresh().
    connect(m_presets, &QComboBox::activated, this, &SecurityView::presetsDidChange);
    column->addWidget(m_presets);
    const std::pair<Permission, QString> boxes[] = {
        {Permission::print, tr("Print")},
        {Permission::printHighResolution, tr("Print at high resolution")},
        {Permission::modify, tr("Modify contents")},
        {Permission::modifyPages, tr("Modify pages")},
        {Permission::copy, tr("Copy text and objects")},
        {Permission::fillForms, tr("Fill forms")},
        {Permission::annotate, tr("Annotate")},
        {Permission::extract, tr("Accessibility")},
    };
    for (const auto &[permission, title] : boxes) {
        auto *box = new QCheckBox(title, this);
        box->setObjectName(PermissionsModel::nameOf(permission));
        // clicked, unlike toggled, is not emitted by setChecked(), so refresh() can set the boxes
        // without changing permissions.
        connect(box, &QCheckBox::clicked, this, [this, permission](bool on) { permissionDidChange(permission, on); });
        column->addWidget(box);
        m_boxes.emplace(permission, box);
    }
    m_encryption = new QLabel(this);
    m_encryption->setObjectName(u"encryption"_s);
    column->addWidget(m_encryption);
    column->addStretch();
    refresh();
}

void SecurityView::setDocument(const std::shared_ptr<RZPDFDocument> &document)
{
    m_document = document;
    // A password typed but not yet entered must not carry over to another document.
    m_ownerPassword->clear();
    refresh();
}

// True only for a protected document that is open with owner rights and has an encryption key. An
// unprotected document gives false, so its permission controls stay disabled.
bool SecurityView::ownerPasswordEntered() const
{
    const auto document = m_document.lock();
    const auto pdf = document ? document->pdfDocument() : nullptr;
    return pdf && DocumentProtection::isProtected(*pdf) && pdf->isOwner() && !pdf->encryptKey().isEmpty();
}

void SecurityView::refresh()
{
    const auto document = m_document.lock();
    const auto pdf = document ? document->pdfDocument() : nullptr;
    const bool encrypted = pdf && DocumentProtection::isProtected(*pdf);
    const bool entered = ownerPasswordEntered();
    m_addChange->setText(entered ? tr("Change Owner Password…") : tr("Add Owner Password…"));
    // An unprotected document can be given an owner password straight away; a protected one
    // requires owner rights first.
    m_addChange->setEnabled(pdf && (!encrypted || pdf->isOwner()));
    m_ownerPassword->setEnabled(encrypted && !entered);
    const std::optional<QBPDFPermissions> permissions =
        document ? std::optional(document->userPermissions()) : std::nullopt;
    const QSignalBlocker blocker(m_presets);
    m_presets->setEnabled(entered);
    // Without a document presetOf() receives nullopt. A preset number missing from the list makes
    // findData() return -1, which leaves the combo box with no entry selected.
    m_presets->setCurrentIndex(m_presets->findData(PermissionsModel::presetOf(permissions)));
    for (const auto &[permission, box] : m_boxes) {
        box->setChecked(permissions && PermissionsModel::isAllowed(*permissions, permission));
        box->setEnabled(entered);
    }
    m_encryption->setText(PermissionsModel::encryptionLabel(document ? DocumentProtection::of(*document).scheme : 0));
}

void SecurityView::ownerPasswordEntered(const QString &password)
{
    const auto document = m_document.lock();
    // A wrong password only empties the field.
    m_ownerPassword->clear();
    // An empty password is never tried. On failure the stored document password stays as it was
    // and no signal goes out.
    if (!document || password.isEmpty() || !document->pdfDocument()->unlockWithPassword(password))
        return;
    // Kept because setOwnerPassword() reads it back as the old owner password when the owner sets
    // a new one.
    document->setDocumentPassword(password);
    refresh();
    Q_EMIT documentUnlocked();
}

void SecurityView::presetsDidChange(int index)
{
    const auto document = m_document.lock();
    // The rights are checked again here and not left to the disabled state of the combo box.
    if (!document || !ownerPasswordEntered())
        return;
    document->setPermissions(PermissionsModel::withPreset(document->userPermissions(), m_presets->itemData(index).toInt()));
    // The new permissions are written by the next save: closing must not drop them unasked.
    document->setDocumentEdited(true);
    // Brings the check boxes in line with the chosen preset. The same call in
    // permissionDidChange() works the other way round and moves the combo box to the preset that
    // fits the boxes.
    refresh();
}

void SecurityView::permissionDidChange(Permission permission, bool allowed)
{
    const auto document = m_document.lock();
    // The click has already flipped the box, so refresh() is needed to put it back when the change
    // is not made.
    if (!document || !ownerPasswordEntered())
        return refresh();
    document->setPermissions(PermissionsModel::withPermission(document->userPermissions(), permission, allowed));
    document->setDocumentEdited(true);
    refresh();
}

void SecurityView::addChangeOwnerPassword()
{
    auto *dialog = new OwnerPasswordDialog(this);
    connect(dialog, &OwnerPasswordDialog::chosen, this, &SecurityView::setOwnerPassword);
    // open() returns at once. The password arrives later through chosen(), and the dialog deletes
    // itself after closing.
    dialog->open();
}

// Remove in the dialog arrives here as an empty password and takes the same path. The document is
// locked anew because it may have gone while the dialog was open.
void SecurityView::setOwnerPassword(const QString &password)
{
    const auto document = m_document.lock();
    const auto pdf = document ? document->pdfDocument() : nullptr;
    if (!pdf)
        return;
    const auto protection = DocumentProtection::of(*document);
    const bool encrypted = DocumentProtection::isProtected(*pdf);
    // A protected document keeps its encryption scheme; an unprotected one gets AES-128.
    const quint32 scheme = encrypted ? protection.scheme : quint32(QBPDFEncryptionTypeAES128);
    // The owner replaces the owner password and keeps the user's; anyone else keeps the user
    // password they opened with.
    const bool owner = encrypted && pdf->isOwner();
    // For an owner this gives no user password and the stored password as the old owner one. For
    // an unprotected document it gives whatever password is stored as the user's, if there is one,
    // and no old owner password.
    const auto userPassword = owner ? std::nullopt : document->documentPassword();
    const auto oldOwnerPassword = owner ? document->documentPassword() : std::nullopt;
    // The current permissions are passed back in, so a new password alone does not ask for
    // different ones.
    pdf->setUserPassword(userPassword, password, pdf->userAccessPermissions(), scheme, true, oldOwnerPassword);
    // From here on the new password is the one that a further change must present as the old owner
    // password.
    document->setDocumentPassword(password);
    document->setDocumentEdited(true);
    refresh();
    Q_EMIT documentUnlocked();
}
