#pragma once

#include <QBPDFKit/objects/QBPDFObjectTypes.h>

#include <QList>
#include <memory>

class QBPDFAnnotationWidget;
class QBPDFAnnotationWidgetButtonSubmit;
class QBPDFPage;

namespace qbpdf {

class ListedWidgets;
class SourceScans;

// What the form's submit buttons ask of a save, and the hidden identity fields the form has
// already. Pages whose annotations were not read are looked at only when a field of the form may
// be a submit button or an identity field: then through their "Annots", and read when a widget
// there may be one. One save, one thread.
class SubmitButtons
{
public:
    // "FolvexFlags" of a submit button: insert the instruction page, add the identity fields.
    static constexpr quint64 kInstructionPageFlag = 2;
    static constexpr quint64 kIdentityFieldsFlag = 4;

    SubmitButtons(const std::shared_ptr<QBPDFDocument> &document, SourceScans &scans);

    bool wantsInstructionPage() const { return !m_instructionButtons.isEmpty(); }
    bool wantsIdentityFields() const { return m_wantsIdentityFields; }
    // The user removed the instruction page: the buttons stop asking for it.
    void stopAskingForInstructionPage();
    std::shared_ptr<QBPDFAnnotationWidget> documentIDField() const { return m_documentIDField; }
    std::shared_ptr<QBPDFAnnotationWidget> documentTitleField() const { return m_documentTitleField; }

private:
    bool formMayHoldSurveyedWidget(const std::shared_ptr<QBPDFObjectDictionary> &form) const;
    bool mayHoldSurveyedWidget(ListedWidgets &listed, const std::shared_ptr<QBPDFPage> &page) const;
    bool isSurveyedName(const QString &name) const;
    void survey(const std::shared_ptr<QBPDFAnnotationWidget> &widget);

    QString m_documentIDName;
    QString m_documentTitleName;
    QList<std::shared_ptr<QBPDFAnnotationWidgetButtonSubmit>> m_instructionButtons;
    bool m_wantsIdentityFields = false;
    std::shared_ptr<QBPDFAnnotationWidget> m_documentIDField;
    std::shared_ptr<QBPDFAnnotationWidget> m_documentTitleField;
};

}
