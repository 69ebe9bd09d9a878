#pragma once

#include <QString>

// What an annotation asks of the floating window that edits its note while one exists: the text
// as typed, whether the window is hidden, and storing that text into the annotation.
class RZNoteController
{
public:
    virtual ~RZNoteController() = default;

    // The text in the window as typed so far.
    virtual QString noteText() const = 0;
    virtual bool isHidden() const = 0;
    // Stores the typed text as the annotation's contents when it changed; says whether it did.
    virtual bool commitTextChange() = 0;
};
