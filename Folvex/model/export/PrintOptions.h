#pragma once

#include <QString>

class UserDefaults;

// The choices of the print dialog's option tab that decide what a print shows: how pages are
// placed on the paper, which page objects print, and whether the annotations summary is added
// (or printed alone). A plain value: the dialog fills it, the printer reads it, and outside a
// print the defaults below apply. Any thread.
struct PrintOptions
{
    // The user-defaults keys that keep the user's last choices.
    static inline const QString reduceToFitKey = QStringLiteral("PrintReduceToFit");
    static inline const QString orientationAdjustKey = QStringLiteral("PrintOrientationAdjust");
    static inline const QString annotationsSummaryKey = QStringLiteral("PrintAnnotationsSummary");
    static inline const QString annotationsSummaryOnlyKey = QStringLiteral("PrintAnnotationsSummaryOnly");
    static inline const QString commentsKey = QStringLiteral("PrintComments");
    static inline const QString notesKey = QStringLiteral("PrintNotes");
    static inline const QString imprintsOnlyKey = QStringLiteral("PrintImprintsOnly");

    // Pages larger than the paper are scaled down to fit it.
    bool reduceToFit = true;
    // A landscape page on portrait paper (or the reverse) is turned a quarter.
    bool orientationAdjust = true;
    // The annotations summary follows the pages; with `annotationsSummaryOnly` too, it prints alone.
    bool annotationsSummary = false;
    bool annotationsSummaryOnly = false;
    // Text boxes (free-text annotations) print.
    bool comments = false;
    // Sticky notes print, numbered, with their texts in a table below each page.
    bool notes = false;
    // Only the page objects print, not the page content.
    bool imprintsOnly = false;

    // The summary alone: asked for only together with the summary itself.
    bool printsSummaryOnly() const { return annotationsSummary && annotationsSummaryOnly; }

    // The user's last choices (a missing one takes its default).
    static PrintOptions fromUserDefaults(const UserDefaults &defaults);
    void saveToUserDefaults(UserDefaults &defaults) const;

    bool operator==(const PrintOptions &) const = default;
};
