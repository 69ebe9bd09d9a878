#pragma once

#include <QString>
#include <QUrl>
#include <memory>
#include <optional>

class QBPDFDestination;

// Where a followed link goes: the page view, the window's split, the document opener and the
// user's consent stand behind it; folvexdoc and the tests record the calls.
class LinkOpener
{
public:
    virtual ~LinkOpener() = default;
    // A page of this document (from 0), in this view or in the split's second view; with a
    // top, that height of the page (its space as shown) comes to the top of the view.
    virtual void goToPage(qsizetype index, std::optional<double> top) = 0;
    virtual void showPageInSplit(qsizetype index) = 0;
    // A PDF file on this computer, opened in this application at the destination's page.
    virtual void openPDF(const QString &path, const std::shared_ptr<QBPDFDestination> &destination) = 0;
    // A web or mail address: opened elsewhere only once the user agrees.
    virtual void askToOpen(const QUrl &url) = 0;
    // A link that is never followed, with the reason to show.
    virtual void refuse(const QString &reason) = 0;
};
