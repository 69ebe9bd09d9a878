#pragma once

#include <QObject>

class QWidget;

// Gives a pane's view the keys of its own actions (Delete, Ctrl+C …) while it has the focus,
// ahead of the window's Edit items with the same keys: both being shortcuts, Qt would call them
// ambiguous and run neither. The view's matching action runs instead. Main thread.
class PaneKeys : public QObject
{
    Q_OBJECT
public:
    // Takes the keys of the actions added to `view`; lives as long as the view.
    static void install(QWidget *view);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit PaneKeys(QWidget *view);
};
