/*
 * Runs the password question around one sheet and two stored continuations. ask() stores them and
 * shows a sheet unless one is up. A wrong password leaves them in place and schedules another
 * sheet; a right one drops cancel, emits unlocked() and then runs success, while cancelling drops
 * success and runs cancel.
 */
#include "ui/window/OwnerPasswordCommand.h"

#include "model/document/OwnerPassword.h"
#include "model/document/RZPDFDocument.h"

#include <QAction>
#include <QInputDialog>
#include <QLineEdit>
#include <QTimer>

namespace {

// The sheet comes back this long after a wrong password.
constexpr int kAskAgainMs = 10;

} // namespace

OwnerPasswordCommand::OwnerPasswordCommand(QWidget *window, std::shared_ptr<RZPDFDocument> document)
    : QObject(window), m_window(window), m_document(std::move(document)),
      m_action(new QAction(tr("Enter Owner Password…"), this))
{
    // The lambda keeps the signal's checked flag away from ask(), so the menu item asks with no
    // continuations.
    connect(m_action, &QAction::triggered, this, [this] { ask(); });
    updateAction();
}

void OwnerPasswordCommand::updateAction()
{
    m_action->setEnabled(OwnerPassword::isNeeded(*m_document));
}

void OwnerPasswordCommand::ask(std::function<void()> success, std::function<void()> cancel)
{
    // When no owner password is needed, neither continuation is stored or run.
    if (!OwnerPassword::isNeeded(*m_document))
        return;
    m_success = std::move(success);
    m_cancel = std::move(cancel);
    if (!m_sheet)
        showSheet();
}

void OwnerPasswordCommand::showSheet()
{
    auto *sheet = new QInputDialog(m_window);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->setWindowModality(Qt::WindowModal);
    sheet->setWindowTitle(tr("Owner Password"));
    sheet->setLabelText(tr("This document is protected by an owner password.\n"
                           "Enter the owner password to use the commands it restricts."));
    sheet->setTextEchoMode(QLineEdit::Password);
    sheet->setInputMethodHints(Qt::ImhSensitiveData | Qt::ImhNoPredictiveText);
    connect(sheet, &QInputDialog::textValueSelected, this, &OwnerPasswordCommand::answered);
    connect(sheet, &QDialog::rejected, this, &OwnerPasswordCommand::cancelled);
    m_sheet = sheet;
    sheet->open();
}

void OwnerPasswordCommand::answered(const QString &password)
{
    if (!OwnerPassword::enter(*m_document, password)) {
        // A new empty sheet, as often as the user tries; the continuations wait for it.
        QTimer::singleShot(kAskAgainMs, this, [this] {
            // ask() may have shown a sheet during the wait; that one then serves, and no second is
            // opened.
            if (!m_sheet)
                showSheet();
        });
        return;
    }
    m_cancel = {};
    updateAction();
    Q_EMIT unlocked();
    // The member is emptied before the call, so success() can itself call ask() and the
    // continuations it stores are kept.
    if (const auto success = std::exchange(m_success, {}))
        success();
}

void OwnerPasswordCommand::cancelled()
{
    m_success = {};
    if (const auto cancel = std::exchange(m_cancel, {}))
        cancel();
}
