#pragma once

#include "model/optimise/RZPDFOptimizeSettings.h"

#include <QString>
#include <functional>
#include <memory>
#include <variant>

class Progress;
class RZPDFDocument;

// Save Optimized: an untitled duplicate of the document made from its current data (every
// edit included) is optimised, and handed back to open in its own window; the document itself
// never changes. Main thread.
class SaveOptimized
{
public:
    struct Outcome
    {
        OptimizationResult result = OptimizationResult::cancelled;
        // The optimised duplicate, when the run finished.
        std::shared_ptr<RZPDFDocument> duplicate;
        // The size of the document's file on disk (of the bytes it was read from when it has
        // none), and of the optimised duplicate; a result not smaller than the file is
        // notSmaller and hands back no duplicate.
        qint64 oldSize = 0;
        qint64 newSize = 0;
    };
    using Callback = std::function<void(const Outcome &outcome)>;

    // Starts the run and answers its progress (one unit a page, cancellable), or why no
    // duplicate could be made. `callback` hears the outcome once, on the main thread.
    static std::variant<QString, std::shared_ptr<Progress>> start(RZPDFDocument &document,
                                                                  const RZPDFOptimizeSettings &settings,
                                                                  Callback callback);
    // "Resulting file size: … Saving of … (…)" for a finished run.
    static QString report(const Outcome &outcome);
    // The two sizes of a run whose result was no smaller than the file; empty when nothing
    // was made.
    static QString notSmallerReport(const Outcome &outcome);
};
