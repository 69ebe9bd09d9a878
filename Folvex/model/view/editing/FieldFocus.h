#pragma once

#include <QtGlobal>
#include <memory>
#include <optional>

class MouseDispatch;
class RZPDFDocument;
class RZPDFImprint;

// Which form field takes the keyboard focus in the page view: the first field as a document is
// shown, and the next one on Tab. The page view keeps the focus and draws its ring; the
// command-line driver prints it. Main thread.
class FieldFocus
{
public:
    FieldFocus() = delete;

    // Pages searched for the first field.
    static constexpr qint64 kFirstFieldPages = 10;

    // The form field shown on screen that follows `field` in page and drawing order (the first
    // one without `field`) within the first `maxPage` pages; none.
    static std::shared_ptr<RZPDFImprint> fieldAfter(const RZPDFDocument &document,
                                                    const std::shared_ptr<RZPDFImprint> &field, qint64 maxPage);
    // With form fields, the text-and-forms tool and no text selection started: the first field of
    // the first ten pages; none otherwise.
    static std::shared_ptr<RZPDFImprint> firstField(const RZPDFDocument &document, const MouseDispatch &dispatch);
    // Where Tab takes the focus from `current`: with the text-and-forms tool the next field, or
    // none past the last one (the keyboard leaves the view); under another tool Tab is not the
    // view's (no answer).
    static std::optional<std::shared_ptr<RZPDFImprint>> afterTab(const RZPDFDocument &document,
                                                                 const MouseDispatch &dispatch,
                                                                 const std::shared_ptr<RZPDFImprint> &current);
};
