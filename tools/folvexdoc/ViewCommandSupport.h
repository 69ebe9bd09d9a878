#pragma once

#include "DocCommand.h"

#include "model/view/PageLayout.h"

class RZPDFDocument;

// The page view options the view commands share: --facing, --first-alone and --start N.
struct ViewOptions
{
    bool facing = false;
    bool firstAlone = false;
    // From 0; --start counts from 1.
    qint64 startIndex = 0;
};

ViewOptions takeViewOptions(QStringList &arguments);

// The document's pages laid out with the options, continuous unless changed afterwards.
// Throws DocFailure when the starting page does not exist.
PageLayout layoutOf(const RZPDFDocument &document, const ViewOptions &options);

// A zoom factor as the commands print it: the shortest text that reads back as the same float.
QString zoomText(float zoom);

// A number argument; throws DocUsageError naming `what` when it is not one.
double numberArgument(const QString &text, const QString &what);
