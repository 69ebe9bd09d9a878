#include "ui/document/DocumentWindow.h"

#include "model/document/DocumentWindowGeometry.h"
#include "model/document/RZPDFDocument.h"
#include "services/settings/QBPreferencesManager.h"
#include "ui/editing/PageViewEditing.h"
#include "ui/pageview/RZPDFDocDisplay.h"

#include <QGuiApplication>
#include <QScreen>

DocumentWindow::DocumentWindow(const std::shared_ptr<RZPDFDocument> &document, const QString &displayName,
                               RZPDFBackgroundPageRenderer &renderer)
    : m_document(document), m_pageView(new RZPDFDocDisplay(renderer, this))
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(displayName);
    setCentralWidget(m_pageView);
    m_pageView->setDocument(document);
    new PageViewEditing(*m_pageView);
    auto &center = qbpdf::NotificationCenter::defaultCenter();
    for (const QString &name : {RZPDFPagesSavedOrRevertedNotification, RZPDFDocumentReorderedNotification})
        m_observations.push_back(center.addObserver(name, document.get(), [this](const qbpdf::Notification &) {
            m_pageView->reloadPages();
        }));
    // Object edits report page changes too: only a page that came or went changes the column.
    m_observations.push_back(center.addObserver(RZPDFPagesChangedNotification, document.get(), [this](const qbpdf::Notification &) {
        if (m_document->pageCount() != m_pageView->layout().pageCount())
            m_pageView->reloadPages();
    }));
}

DocumentWindow::~DocumentWindow()
{
    for (const auto token : m_observations)
        qbpdf::NotificationCenter::defaultCenter().removeObserver(token);
}

void DocumentWindow::placeOnScreen(const QBPreferencesManager &preferences)
{
    const QScreen *mainScreen = QGuiApplication::primaryScreen();
    if (!mainScreen)
        return;
    DocumentWindowGeometry::Inputs inputs;
    if (m_document->pageCount() > 0)
        inputs.documentSize = m_document->bounds().size();
    inputs.viewingScaleFactor = preferences.viewingScaleFactor();
    inputs.windowHeight = preferences.windowHeight();
    inputs.defaultZoom = preferences.defaultZoom();
    inputs.mainScreenAvailable = mainScreen->availableGeometry();
    const QScreen *ownScreen = screen();
    const QPointF origin = DocumentWindowGeometry::origin(
        inputs, ownScreen ? std::optional(QRectF(ownScreen->availableGeometry())) : std::nullopt);
    resize(DocumentWindowGeometry::contentSize(inputs).toSize());
    move(origin.toPoint());
}
