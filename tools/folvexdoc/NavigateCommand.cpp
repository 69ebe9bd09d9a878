#include "DocCommand.h"
#include "OpenedDocument.h"
#include "ViewCommandSupport.h"

#include "model/document/RZPDFDocument.h"
#include "model/view/Navigation.h"

using namespace Qt::StringLiterals;

namespace {

struct Step
{
    QString name;
    qint64 linkIndex = 0;
};

// The steps, checked before any runs; throws DocUsageError for an unknown one.
QList<Step> parseSteps(QStringList arguments)
{
    static const QStringList plain{u"down"_s, u"up"_s, u"home"_s, u"end"_s, u"back"_s, u"forward"_s};
    QList<Step> steps;
    while (!arguments.isEmpty()) {
        Step step{arguments.takeFirst()};
        if (step.name == u"link" && !arguments.isEmpty())
            step.linkIndex = qint64(numberArgument(arguments.takeFirst(), QStringLiteral("link"))) - 1;
        else if (!plain.contains(step.name))
            throw DocUsageError{QStringLiteral("unknown step %1").arg(step.name)};
        steps.append(step);
    }
    if (steps.isEmpty())
        throw DocUsageError{QStringLiteral("navigate needs at least one step")};
    return steps;
}

void runStep(Navigation &navigation, const Step &step)
{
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
}

// Pages through the document one page (or pair) at a time as the toolbar does, printing the
// page in view after each step.
int runNavigate(QStringList arguments, const OpenAnswers &answers)
{
    const ViewOptions options = takeViewOptions(arguments);
    if (arguments.isEmpty())
        throw DocUsageError{QStringLiteral("navigate needs a file")};
    const QString file = arguments.takeFirst();
    const QList<Step> steps = parseSteps(arguments);
    const OpenedDocument opened = openDocument(file, answers);
    PageLayout layout = layoutOf(*opened.document, options);
    layout.setContinuousScrolling(false);
    Navigation navigation(layout, opened.document);
    for (const Step &step : steps) {
        runStep(navigation, step);
        writeLine(QStringLiteral("page %1").arg(navigation.startingPageInView() + 1));
    }
    return 0;
}

const DocCommand navigateCommand("navigate", "navigate FILE [--facing] [--first-alone] [--start N] STEP...",
                                 "the page in view after each step (down, up, home, end, link N, back, forward)",
                                 runNavigate);

} // namespace
