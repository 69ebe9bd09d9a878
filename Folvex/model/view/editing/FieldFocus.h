#pragma once

#include <QtGlobal>
#include <memory>
#include <optional>

class MouseDispatch;
class PageViewContext;
class RZPDFDocument;
class RZPDFImprint;

// Which form field takes the keyboard focus in the page view: the first field as a document is
// shown, the next one on Tab and the previous one on Shift-Tab; a field the keyboard comes to runs
// its focus script and opens its editor. The page view keeps the focus and draws its ring; the
// command-line driver prints it. Main thread.
class FieldFocus
{
public:
    FieldFocus() = delete;

    // Pages searched for the first field.
    static constexpr qint64 kFirstFieldPages = 10;

    // The field taking the keyboard (shown on screen, not read-only) that follows `field` in
    // page and tab order (the first one without `field`) within the first `maxPage` pages; none.
    static std::shared_ptr<RZPDFImprint> fieldAfter(const RZPDFDocument &document,
                                                    const std::shared_ptr<RZPDFImprint> &field, qint64 maxPage);
    // The field taking the keyboard before `field` in page and tab order; before the first one
    // (or without `field`) the last one.
    static std::shared_ptr<RZPDFImprint> fieldBefore(const RZPDFDocument &document,
                                                     const std::shared_ptr<RZPDFImprint> &field);
    // With form fields, the text-and-forms tool and no text selection started: the first field of
    // the first ten pages; none otherwise.
    static std::shared_ptr<RZPDFImprint> firstField(const RZPDFDocument &document, const MouseDispatch &dispatch);
    // Where Tab takes the focus from `current`: with the text-and-forms tool the next field, or
    // none past the last one (the keyboard leaves the view); Shift-Tab (`backwards`) the previous
    // one. Under another tool Tab is not the view's (no answer).
    static std::optional<std::shared_ptr<RZPDFImprint>> afterTab(const RZPDFDocument &document,
                                                                 const MouseDispatch &dispatch,
                                                                 const std::shared_ptr<RZPDFImprint> &current,
                                                                 bool backwards = false);
    // The keyboard comes to the field: it takes the focus, its focus script runs and its editor
    // opens. A document that does not allow filling its form takes the focus away instead.
    static void giveFocus(PageViewContext &context, const std::shared_ptr<RZPDFImprint> &field);
    // A key typed while a text field has the focus but no editor (under the text-and-forms tool):
    // the field's editor opens to take it. True when it opened.
    static bool openForTyping(PageViewContext &context, const MouseDispatch &dispatch,
                              const std::shared_ptr<RZPDFImprint> &field);
    // A key typed while a button has the focus (under the text-and-forms tool) ticks it, or
    // runs its action, as a click does. True when it did.
    static bool pressButton(PageViewContext &context, const MouseDispatch &dispatch,
                            const std::shared_ptr<RZPDFImprint> &field);
};
