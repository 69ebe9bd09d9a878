#pragma once

#include <QList>
#include <QObject>
#include <memory>

class RZPDFDocDisplay;
class RZPDFImprint;

// The page views' announcements to whoever follows the front document (the properties panel):
// one object for the application, so that a follower need not know every window. Main thread.
class NotificationCenter : public QObject
{
    Q_OBJECT
public:
    static NotificationCenter &shared();

Q_SIGNALS:
    // The view's selection of page objects changed, or its window came to the front with it.
    void docSelectionChanged(RZPDFDocDisplay *view, const QList<std::shared_ptr<RZPDFImprint>> &selection);
    // The view's document is closing.
    void docDisplayDocumentClosed(RZPDFDocDisplay *view);
    // The library panel came on or off screen or chose another cell, so whether a page view's
    // Quick Look key previews a library cell may have changed.
    void libraryPreviewChoiceChanged();
    // The first page the view shows is now `index` (from 0).
    void startingPageInViewChanged(RZPDFDocDisplay *view, qint64 index);
};
