#include "DocCommand.h"
#include "OpenedDocument.h"
#include "ViewCommandSupport.h"

#include "model/document/RZPDFDocument.h"
#include "model/links/DestinationPlace.h"
#include "model/page/RZPDFPage.h"
#include "model/view/Navigation.h"
#include "model/view/editing/TextSelection.h"

#include <QBPDFKit/navigation/QBPDFDestination.h>
#include <QBPDFKit/objects/QBPDFObjectName.h>
#include <QBPDFKit/objects/QBPDFObjectString.h>

using namespace Qt::StringLiterals;

namespace {

struct Step
{
    QString name;
    qint64 linkIndex = 0; // link, goto, delete-page, hit: the page from 0
    QString destination;
    qint64 from = 0;
    qint64 length = 0;
};

// The steps, checked before any runs; throws DocUsageError for an unknown one.
QList<Step> parseSteps(QStringList arguments)
{
    static const QStringList plain{u"down"_s, u"up"_s, u"home"_s, u"end"_s, u"back"_s, u"forward"_s};
    QList<Step> steps;
    while (!arguments.isEmpty()) {
        Step step{arguments.takeFirst()};
        const bool paged = step.name == u"link" || step.name == u"goto" || step.name == u"delete-page";
        if (paged && !arguments.isEmpty())
            step.linkIndex = qint64(numberArgument(arguments.takeFirst(), step.name)) - 1;
        else if (step.name == u"dest" && !arguments.isEmpty())
            step.destination = arguments.takeFirst();
        else if (step.name == u"hit" && arguments.size() >= 3) {
            step.linkIndex = qint64(numberArgument(arguments.takeFirst(), QStringLiteral("hit"))) - 1;
            step.from = qint64(numberArgument(arguments.takeFirst(), QStringLiteral("hit")));
            step.length = qint64(numberArgument(arguments.takeFirst(), QStringLiteral("hit")));
        } else if (!plain.contains(step.name))
            throw DocUsageError{QStringLiteral("unknown step %1").arg(step.name)};
        steps.append(step);
    }
    if (steps.isEmpty())
        throw DocUsageError{QStringLiteral("navigate needs at least one step")};
    return steps;
}

// A named destination of the document (or an explicit one it names); none when it names none.
std::shared_ptr<QBPDFDestination> namedDestination(const RZPDFDocument &document, const QString &name)
{
    for (const QBPDFObjectPtr &value :
         {QBPDFObjectPtr(QBPDFObjectName::nameWithString(name)), QBPDFObjectPtr(QBPDFObjectString::stringWithText(name))}) {
        auto destination = std::make_shared<QBPDFDestination>();
        destination->setDocument(document.pdfDocument());
        destination->configureDestTypePage(value, false);
        if (destination->type() == QBPDFDestinationTypePage)
            return destination;
    }
    return nullptr;
}

// Where a step leaves the top of the sight on the starting page, in its space; none for a step
// that keeps the page's own placement.
using Top = std::optional<double>;

// The page is taken out of the document; the history keeps it until it is popped.
void deletePage(RZPDFDocument &document, qint64 index)
{
    if (index < 0 || index >= document.pageCount())
        throw DocFailure{QStringLiteral("no page %1").arg(index + 1)};
    QList<std::shared_ptr<RZPDFPage>> pages = document.pages();
    pages.removeAt(index);
    document.setPages(pages);
}

Top runStep(Navigation &navigation, RZPDFDocument &document, PageLayout &layout, const Step &step)
{
    if (step.name == u"goto") {
        navigation.linkForwardToPage(step.linkIndex);
        return std::nullopt;
    }
    if (step.name == u"dest") {
        const auto destination = namedDestination(document, step.destination);
        const qint64 index = destination ? DestinationPlace::pageIndex(*destination, document) : -1;
        if (index < 0)
            throw DocFailure{QStringLiteral("no destination %1 in this document").arg(step.destination)};
        navigation.linkForwardToPage(index);
        return DestinationPlace::top(*destination, *document.pageAtIndex(index));
    }
    if (step.name == u"delete-page") {
        deletePage(document, step.linkIndex);
        layout.setPageCount(document.pageCount());
        // The view shows the page that took the place of the one in view, or the new last one.
        navigation.setStartingPageInView(std::min(navigation.startingPageInView(), document.pageCount() - 1));
        return std::nullopt;
    }
    if (step.name == u"hit") {
        // A search hit: shown without history, its characters selected.
        navigation.gotoPageNo(step.linkIndex);
        TextSelection selection;
        selection.setSelectionRange({quint64(std::max<qint64>(step.from, 0)), quint64(std::max<qint64>(step.length, 0))},
                                    int(step.linkIndex));
        const TextSelection::Stream &stream = selection.stream();
        writeLine(QStringLiteral("selected %1 %2 %3").arg(stream.startPage + 1).arg(stream.startChar).arg(stream.endChar));
        return std::nullopt;
    }
    if (step.name == u"down")
        navigation.pageDown();
    else if (step.name == u"up")
        navigation.pageUp();
    else if (step.name == u"home")
        navigation.moveToBeginningOfDocument();
    else if (step.name == u"end")
        navigation.moveToEndOfDocument();
    else if (step.name == u"back")
        navigation.goBack();
    else if (step.name == u"forward")
        navigation.goForward();
    else
        navigation.linkForwardToPage(step.linkIndex);
    return std::nullopt;
}

// The top a view at `zoom` shows: the scroll bar takes whole pixels of the content, whose top
// is the layout's.
double shownTop(PageLayout &layout, const RZPDFDocument &document, qint64 index, double top, double zoom)
{
    layout.readPageSizes(document, {index});
    const double contentTop = layout.bounds().y() + layout.bounds().height();
    const double pixels = std::round((contentTop - Navigation::viewTop(layout, index, top)) * zoom);
    return contentTop - pixels / zoom - layout.viewRectForPageNo(index).y();
}

// Pages through the document one page (or pair) at a time as the toolbar does, printing the
// page in view after each step.
int runNavigate(QStringList arguments, const OpenAnswers &answers)
{
    const ViewOptions options = takeViewOptions(arguments);
    const QString zoomOption = DocArgs::takeOption(arguments, QStringLiteral("--zoom"));
    const double zoom = zoomOption.isEmpty() ? 1.0 : numberArgument(zoomOption, QStringLiteral("--zoom"));
    if (!(zoom > 0))
        throw DocUsageError{QStringLiteral("--zoom needs a positive factor")};
    if (arguments.isEmpty())
        throw DocUsageError{QStringLiteral("navigate needs a file")};
    const QString file = arguments.takeFirst();
    const QList<Step> steps = parseSteps(arguments);
    const OpenedDocument opened = openDocument(file, answers);
    PageLayout layout = layoutOf(*opened.document, options);
    layout.setContinuousScrolling(false);
    Navigation navigation(layout, opened.document);
    for (const Step &step : steps) {
        const Top top = runStep(navigation, *opened.document, layout, step);
        writeLine(QStringLiteral("page %1").arg(navigation.startingPageInView() + 1));
        if (top)
            writeLine(QStringLiteral("top %1").arg(
                shownTop(layout, *opened.document, navigation.startingPageInView(), *top, zoom), 0, 'f', 1));
    }
    return 0;
}

const DocCommand navigateCommand("navigate", "navigate FILE [--facing] [--first-alone] [--start N] [--zoom Z] STEP...",
                                 "the page in view after each step (down, up, home, end, link N, back, forward, goto N, "
                                 "dest NAME, delete-page N, hit PAGE CHAR LEN); top Y where a destination places it",
                                 runNavigate);

} // namespace
