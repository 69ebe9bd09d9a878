#pragma once

#include <QPointer>
#include <QWidget>
#include <memory>

class FormFieldControls;
class QLineEdit;
class QPushButton;
class RZPDFDocDisplay;
class RZPDFImprint;

// The tools category of the properties panel: the name of the one selected form field, shown
// red and kept in editing while another kind of field bears it, the submit sheet of a selected
// submit button, and the form properties of the selected fields. Main thread.
class ToolsView : public QWidget
{
    Q_OBJECT
public:
    explicit ToolsView(QWidget *parent = nullptr);

    void updateWithSelection(RZPDFDocDisplay *view, const QList<std::shared_ptr<RZPDFImprint>> &selection);
    QLineEdit &nameField() const { return *m_name; }
    FormFieldControls &formFieldControls() const { return *m_controls; }

private:
    bool isNameRepeated(const QString &name) const;
    void changedName();
    void showValidity();
    void editSubmitTarget();

    QPointer<RZPDFDocDisplay> m_view;
    std::shared_ptr<RZPDFImprint> m_field;
    QLineEdit *m_name;
    QPushButton *m_advanced;
    FormFieldControls *m_controls;
};
