/*
 * Provides the rows that preference panes are made of. Each add function fills its control from
 * the reader first and connects the writer second, then every change runs the same way: write the
 * preference, then call didChange. That order lets the delegate find the new value already stored.
 */
#include "ui/preferences/QBPreferencesViewController.h"

#include "services/settings/QBPreferencesViewControllerDelegate.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QLineEdit>

QBPreferencesViewController::QBPreferencesViewController(const QString &title, QWidget *parent)
    : QWidget(parent)
{
    setWindowTitle(title);
}

// Without a delegate the change is still stored, just not announced.
void QBPreferencesViewController::didChange(QObject *changed)
{
    if (m_delegate)
        m_delegate->viewControllerDidChange(this, changed);
}

void QBPreferencesViewController::addCheckBox(QFormLayout *form, const QString &text, std::function<bool()> read,
                                              std::function<void(bool)> write)
{
    auto *box = new QCheckBox(text, this);
    // Set before the connection is made, as setChecked would otherwise emit toggled and write the
    // value back.
    box->setChecked(read());
    connect(box, &QCheckBox::toggled, this, [this, box, write = std::move(write)](bool on) {
        write(on);
        didChange(box);
    });
    form->addRow(box);
}

void QBPreferencesViewController::addChoice(QFormLayout *form, const QString &label, const QStringList &choices,
                                            const QList<int> &values, std::function<qint64()> read,
                                            std::function<void(qint64)> write)
{
    auto *popUp = new QComboBox(this);
    popUp->addItems(choices);
    // A stored value missing from the list gives index -1, raised to 0: the first choice is shown,
    // but the preference stays untouched until the user picks something.
    popUp->setCurrentIndex(std::max<qsizetype>(values.indexOf(int(read())), 0));
    // activated comes only from the user's picks, unlike currentIndexChanged, which also follows
    // changes made by code.
    connect(popUp, &QComboBox::activated, this, [this, popUp, values, write = std::move(write)](int index) {
        write(values.value(index));
        didChange(popUp);
    });
    form->addRow(label, popUp);
}

void QBPreferencesViewController::addTextField(QFormLayout *form, const QString &label, std::function<QString()> read,
                                               std::function<void(const QString &)> write)
{
    auto *field = new QLineEdit(read(), this);
    // Return or loss of focus ends editing, so half-typed text is not stored at each key.
    connect(field, &QLineEdit::editingFinished, this, [this, field, write = std::move(write)] {
        write(field->text());
        didChange(field);
    });
    form->addRow(label, field);
}
