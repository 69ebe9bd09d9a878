#pragma once

#include <QMessageBox>

class QAbstractButton;

// "Document was modified": another program changed the file of a document with unsaved changes.
// Window-modal, opened without a nested event loop; deletes itself once answered. Main thread.
class DocumentModifiedAlert : public QMessageBox
{
    Q_OBJECT
public:
    explicit DocumentModifiedAlert(QWidget *window);

    QAbstractButton *loadNewVersionButton() const { return m_loadNewVersion; }

Q_SIGNALS:
    // True for "Load New Version", false for "Cancel".
    void answered(bool loadNewVersion);

private:
    QAbstractButton *m_loadNewVersion;
};
