#pragma once

#include <QBPDFKit/support/NotificationCenter.h>

#include <QMainWindow>
#include <memory>

class RZPDFBackgroundPageRenderer;
class RZPDFDocDisplay;
class QBPreferencesManager;
class RZPDFDocument;

// One document's window: its pages in the page view, titled with the document's name,
// placed and sized on the screen by the preferences. It follows the document's page list.
// Deletes itself when closed. Main thread.
class DocumentWindow : public QMainWindow
{
    Q_OBJECT
public:
    DocumentWindow(const std::shared_ptr<RZPDFDocument> &document, const QString &displayName, RZPDFBackgroundPageRenderer &renderer);
    ~DocumentWindow() override;

    std::shared_ptr<RZPDFDocument> document() const { return m_document; }
    RZPDFDocDisplay *pageView() const { return m_pageView; }
    // Sizes the window for the document and puts it at the top left of the screen.
    void placeOnScreen(const QBPreferencesManager &preferences);

private:
    std::shared_ptr<RZPDFDocument> m_document;
    RZPDFDocDisplay *m_pageView;
    std::vector<qbpdf::NotificationCenter::Token> m_observations;
};
