#include "ui/forms/ScriptAlertBox.h"

#include "services/pageview/ScriptAlert.h"

#include <QMessageBox>
#include <QPushButton>

qsizetype ScriptAlertBox::ask(QWidget *window, const ScriptAlert &alert)
{
    QMessageBox box(alert.critical() ? QMessageBox::Critical : QMessageBox::Warning, QString(), QString(),
                    QMessageBox::NoButton, window);
    box.setWindowModality(Qt::WindowModal);
    box.setText(alert.title.value_or(QString()));
    box.setInformativeText(alert.message);
    QList<QAbstractButton *> buttons;
    for (const QString &title : alert.buttons())
        buttons.append(box.addButton(title, buttons.isEmpty() ? QMessageBox::AcceptRole : QMessageBox::RejectRole));
    box.setDefaultButton(qobject_cast<QPushButton *>(buttons.first()));
    box.exec();
    return buttons.indexOf(box.clickedButton());
}
