#include "DocCommand.h"
#include "OpenedDocument.h"
#include "ViewCommandSupport.h"

#include "model/document/RZPDFDocument.h"

#include <algorithm>

namespace {

QString frameText(const QRectF &frame)
{
    return QStringLiteral("%1 %2 %3 %4")
        .arg(twoDecimals(frame.x()), twoDecimals(frame.y()), twoDecimals(frame.width()), twoDecimals(frame.height()));
}

// The page view's bounds, then the frame of every page it lays out (all of them when scrolling
// continuously, else the page or pair shown), in view space.
int runLayout(QStringList arguments, const OpenAnswers &answers)
{
    const ViewOptions options = takeViewOptions(arguments);
    const bool rightToLeft = DocArgs::takeFlag(arguments, QStringLiteral("--rtl"));
    const bool singlePage = DocArgs::takeFlag(arguments, QStringLiteral("--single-page"));
    const bool margins = DocArgs::takeFlag(arguments, QStringLiteral("--margins"));
    DocArgs::expectPositional(arguments, 1);
    const OpenedDocument opened = openDocument(arguments.first(), answers);
    PageLayout layout = layoutOf(*opened.document, options);
    layout.setPagesRightToLeft(rightToLeft);
    layout.setContinuousScrolling(!singlePage);
    if (margins)
        layout.needsCommentSpace();

    QList<qint64> shown;
    if (singlePage) {
        // The shown pair needs only its own pages and their neighbours' sizes.
        const qint64 start = options.startIndex;
        layout.readPageSizes(*opened.document, {0, start - 1, start, start + 1});
        // In page order, once: a page without partner is listed twice as its own partner.
        shown = layout.pagesInRect({});
        std::sort(shown.begin(), shown.end());
        shown.erase(std::unique(shown.begin(), shown.end()), shown.end());
    } else {
        layout.readAllPageSizes(*opened.document);
        for (qint64 index = 0; index < layout.pageCount(); ++index)
            shown.append(index);
    }
    const QRectF bounds = layout.bounds();
    writeLine(QStringLiteral("bounds %1 %2").arg(twoDecimals(bounds.width()), twoDecimals(bounds.height())));
    for (const qint64 index : shown)
        writeLine(QStringLiteral("page %1 %2").arg(index + 1).arg(frameText(layout.viewRectForPageNo(index))));
    return 0;
}

const DocCommand layoutCommand("layout", "layout FILE [--facing] [--first-alone] [--rtl] [--single-page] [--start N] [--margins]",
                               "the page view's bounds and page frames (view space, y up)", runLayout);

} // namespace
