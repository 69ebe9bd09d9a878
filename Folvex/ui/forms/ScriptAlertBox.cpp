/*
 * Runs a script's alert in a nested event loop and lists the open boxes, so that other code can
 * reject them while ask() still waits. Once the ending flag is set it stays set, and ask() answers
 * -1 without showing a box.
 */
#include "ui/forms/ScriptAlertBox.h"

#include "services/pageview/ScriptAlert.h"

#include <QMessageBox>
#include <QPointer>
#include <QPushButton>

namespace {

// The program ends: alerts no longer wait for anyone.
bool &ending()
{
    static bool flag = false;
    return flag;
}

QList<QPointer<QMessageBox>> &openBoxes()
{
    static QList<QPointer<QMessageBox>> boxes;
    return boxes;
}

} // namespace

void ScriptAlertBox::dismissOpenAlerts(bool programEnds)
{
    ending() = ending() || programEnds;
    for (const QPointer<QMessageBox> &box : std::as_const(openBoxes())) {
        // This only ends the box's exec(); its entry goes when ask() resumes, so the list keeps
        // still during the loop.
        if (box)
            box->reject();
    }
}

qsizetype ScriptAlertBox::ask(QWidget *window, const ScriptAlert &alert)
{
    if (ending())
        return -1;
    QMessageBox box(alert.critical() ? QMessageBox::Critical : QMessageBox::Warning, QString(), QString(),
                    QMessageBox::NoButton, window);
    box.setWindowModality(Qt::WindowModal);
    box.setText(alert.title.value_or(QString()));
    box.setInformativeText(alert.message);
    QList<QAbstractButton *> buttons;
    for (const QString &title : alert.buttons())
        buttons.append(box.addButton(title, buttons.isEmpty() ? QMessageBox::AcceptRole : QMessageBox::RejectRole));
    box.setDefaultButton(qobject_cast<QPushButton *>(buttons.first()));
    openBoxes().append(&box);
    box.exec();
    openBoxes().removeAll(&box);
    // A rejected box has no clicked button, which gives -1.
    return buttons.indexOf(box.clickedButton());
}
