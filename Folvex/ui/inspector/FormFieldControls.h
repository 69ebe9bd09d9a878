#pragma once

#include "model/commands/FieldProperties.h"

#include <QPointer>
#include <QWidget>
#include <array>
#include <memory>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;
class QVBoxLayout;
class QToolButton;
class RZPDFDocDisplay;
class RZPDFImprint;

// The form-field controls of the properties panel's tools category: the properties of the
// fields selected in the page view, a value that differs between them shown as mixed, a change
// written to every selected field that has the property. Main thread.
class FormFieldControls : public QWidget
{
    Q_OBJECT
public:
    explicit FormFieldControls(QWidget *parent = nullptr);

    void updateWithSelection(RZPDFDocDisplay *view, const QList<std::shared_ptr<RZPDFImprint>> &selection);

private:
    QCheckBox *addCheck(const QString &title, const QString &name, void (FieldProperties::*set)(bool));
    void showControls();
    // The choices table with its add and remove buttons.
    void addChoicesTable(QVBoxLayout &column);
    void showChoices(const FieldProperties::Controls &c);
    // Runs a change on the selected fields, then marks the document changed while its window is
    // shown and shows the controls again.
    void change(const std::function<void(FieldProperties &)> &apply);

    QPointer<RZPDFDocDisplay> m_view;
    FieldProperties m_properties{{}};
    QCheckBox *m_required;
    QCheckBox *m_checkByDefault;
    QCheckBox *m_multiline;
    QCheckBox *m_sizeToFit;
    QCheckBox *m_scroll;
    QCheckBox *m_hasLimit;
    QLineEdit *m_limit;
    QLabel *m_defaultCaption;
    QLineEdit *m_default;
    QLabel *m_tooltipCaption;
    QLineEdit *m_tooltip;
    QTableWidget *m_choices;
    QPushButton *m_addChoice;
    QPushButton *m_removeChoice;
    QLabel *m_styleLabel;
    std::array<QToolButton *, 6> m_styles{};
};
