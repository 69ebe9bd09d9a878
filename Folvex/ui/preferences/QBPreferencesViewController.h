#pragma once

#include <QWidget>
#include <functional>

class QBPreferencesViewControllerDelegate;
class QFormLayout;

// One pane of the Preferences window. Its controls write the shared preferences at once; after
// a change the pane tells its delegate (didChange), which announces it to the application.
class QBPreferencesViewController : public QWidget
{
    Q_OBJECT
public:
    explicit QBPreferencesViewController(const QString &title, QWidget *parent = nullptr);

    QBPreferencesViewControllerDelegate *delegate() const { return m_delegate; }
    void setDelegate(QBPreferencesViewControllerDelegate *delegate) { m_delegate = delegate; }

    // Tells the delegate that `changed` (may be nullptr) changed.
    void didChange(QObject *changed);

protected:
    // A check box bound to a boolean preference.
    void addCheckBox(QFormLayout *form, const QString &text, std::function<bool()> read, std::function<void(bool)> write);
    // A pop-up of choices bound to an integer preference; choice i stores values[i].
    void addChoice(QFormLayout *form, const QString &label, const QStringList &choices, const QList<int> &values,
                   std::function<qint64()> read, std::function<void(qint64)> write);
    // A text field bound to a text preference, stored when editing ends.
    void addTextField(QFormLayout *form, const QString &label, std::function<QString()> read, std::function<void(const QString &)> write);

private:
    QBPreferencesViewControllerDelegate *m_delegate = nullptr;
};
