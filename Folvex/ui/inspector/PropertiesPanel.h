#pragma once

#include <QPointer>
#include <QWidget>
#include <memory>

class DocInfoView;
class QButtonGroup;
class QStackedWidget;
class RZPDFDocDisplay;
class RZPDFImprint;
class SecurityView;
class ToolsView;

// The application's one floating inspector: a row of category buttons over the category shown
// (tools, document information, security). It follows the page view that last reported a
// selection and hands its document to the categories; a closed document leaves them empty.
// The category and the frame persist in the settings. Main thread.
class PropertiesPanel : public QWidget
{
    Q_OBJECT
public:
    enum Category { tools = 0, documentInfo = 1, security = 2 };

    explicit PropertiesPanel(QWidget *parent = nullptr);

    int category() const;
    // A number past the categories shows the first.
    void setCategory(int category);
    void setIsVisible(bool visible);
    // The menu's category command: the category shown flips the panel, another one is shown.
    void toggleCategory(int category);
    RZPDFDocDisplay *lastSelectedDocDisplay() const;
    DocInfoView &docInfoView() const { return *m_docInfo; }
    SecurityView &securityView() const { return *m_security; }
    ToolsView &toolsView() const { return *m_tools; }

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void selectionChanged(RZPDFDocDisplay *view, const QList<std::shared_ptr<RZPDFImprint>> &selection);
    void documentClosed(RZPDFDocDisplay *view);
    void giveDocument(RZPDFDocDisplay *view);
    void saveFrame() const;

    QPointer<RZPDFDocDisplay> m_followed;
    QButtonGroup *m_categories;
    QStackedWidget *m_stack;
    ToolsView *m_tools;
    DocInfoView *m_docInfo;
    SecurityView *m_security;
};
