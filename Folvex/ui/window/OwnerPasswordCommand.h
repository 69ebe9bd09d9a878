#pragma once

#include <QInputDialog>
#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>

class QAction;
class RZPDFDocument;

// Enter Owner Password…: a sheet on the document's window asks for the owner password of a
// document opened with a user's rights. A wrong password empties the field and asks again, as
// often as the user tries; Cancel ends it. A command that needs more rights than the document
// grants asks through it too, with what to do once the rights are granted (success) or the
// user gave up (cancel): exactly one of the two runs per sheet. Main thread.
class OwnerPasswordCommand : public QObject
{
    Q_OBJECT
public:
    OwnerPasswordCommand(QWidget *window, std::shared_ptr<RZPDFDocument> document);

    // The menu item; enabled while the owner password would grant more.
    QAction *action() const { return m_action; }
    void updateAction();
    // Shows the sheet (one at a time: a second ask while one is up replaces its continuations).
    void ask(std::function<void()> success = {}, std::function<void()> cancel = {});
    // The sheet while it is up (tests answer it).
    QInputDialog *sheet() const { return m_sheet; }

Q_SIGNALS:
    // The owner's rights were granted.
    void unlocked();

private:
    void showSheet();
    void answered(const QString &password);
    void cancelled();

    QWidget *m_window;
    std::shared_ptr<RZPDFDocument> m_document;
    QAction *m_action;
    QPointer<QInputDialog> m_sheet;
    std::function<void()> m_success;
    std::function<void()> m_cancel;
};
