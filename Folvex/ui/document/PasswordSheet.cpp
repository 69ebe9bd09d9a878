/*
 * Builds a password dialog from a prompt, a masked line and OK and Cancel. The constructor leaves
 * the prompt empty, so prepare() has to run before each showing; password() then reads the line,
 * whose text stays there after closing until the next prepare().
 */
#include "ui/document/PasswordSheet.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {

constexpr int promptPointSize = 12;

QString initialPrompt()
{
    return QObject::tr("This document is protected by a password. Enter the password to open it.");
}

} // namespace

PasswordSheet::PasswordSheet(QWidget *window)
    : QDialog(window), m_prompt(new QLabel(this)), m_field(new QLineEdit(this))
{
    setWindowTitle(tr("Password"));
    setWindowModality(Qt::WindowModal);
    m_prompt->setWordWrap(true);
    m_field->setEchoMode(QLineEdit::Password);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_prompt);
    layout->addWidget(m_field);
    layout->addWidget(buttons);
}

void PasswordSheet::prepare(const std::optional<QString> &prompt)
{
    QFont font = m_prompt->font();
    // Set either way, so the initial prompt is not bold after an earlier call with a text.
    font.setBold(prompt.has_value());
    if (prompt)
        font.setPointSize(promptPointSize);
    m_prompt->setFont(font);
    m_prompt->setText(prompt.value_or(initialPrompt()));
    m_field->clear();
    m_field->setFocus();
}

QString PasswordSheet::password() const
{
    return m_field->text();
}
