/*
 * Turns the view commands' argument text into checked values and a page layout. takeViewOptions
 * removes the shared flags from the argument list, and layoutOf applies them to a layout built for
 * the document's page count.
 */
#include "ViewCommandSupport.h"

#include "model/document/RZPDFDocument.h"

#include <charconv>
#include <cmath>

ViewOptions takeViewOptions(QStringList &arguments)
{
    ViewOptions options;
    options.facing = DocArgs::takeFlag(arguments, QStringLiteral("--facing"));
    options.firstAlone = DocArgs::takeFlag(arguments, QStringLiteral("--first-alone"));
    const QString start = DocArgs::takeOption(arguments, QStringLiteral("--start"));
    if (!start.isEmpty()) {
        bool ok = false;
        // The typed page becomes an index: 3 gives 2, while 0 and unreadable text both give -1 or
        // a failed read and are refused.
        options.startIndex = start.toLongLong(&ok) - 1;
        if (!ok || options.startIndex < 0)
            throw DocUsageError{QStringLiteral("--start needs a page number from 1")};
    }
    return options;
}

PageLayout layoutOf(const RZPDFDocument &document, const ViewOptions &options)
{
    const qint64 count = document.pageCount();
    // Index 0 passes even for a document without pages; with 5 pages, --start 6 gives index 5 and
    // fails.
    if (options.startIndex > 0 && options.startIndex >= count)
        throw DocFailure{QStringLiteral("page %1 does not exist").arg(options.startIndex + 1)};
    PageLayout layout(count);
    layout.setViewState(qint32(options.facing ? ViewState::facing : ViewState::single));
    layout.setFacingPageOne(!options.firstAlone);
    layout.setStartingPageInView(options.startIndex);
    return layout;
}

QString zoomText(float zoom)
{
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, zoom);
    // to_chars writes no terminating null, so the length must come from result.ptr.
    return QString::fromLatin1(buffer, result.ptr - buffer);
}

double numberArgument(const QString &text, const QString &what)
{
    bool ok = false;
    const double value = text.toDouble(&ok);
    if (!ok || !std::isfinite(value))
        throw DocUsageError{QStringLiteral("%1 needs a number").arg(what)};
    return value;
}
