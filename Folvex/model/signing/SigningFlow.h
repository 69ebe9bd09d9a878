#pragma once

#include <QCoreApplication>
#include <QString>
#include <functional>

// The checks before a field is signed digitally, over injected steps: while another sheet is
// up it tries again a second later; a locked document (opened locked, or a file that cannot be
// written) is offered to be unlocked, then checked again; a document without a file is offered
// to be saved, and only a save that succeeded goes on; then the identity sheet, which arms the
// next save and saves. Declining an alert ends the flow with nothing changed. Main thread.
class SigningFlow
{
    Q_DECLARE_TR_FUNCTIONS(SigningFlow)
public:
    static constexpr int kRetryMilliseconds = 1000;
    enum class Alert { locked, unsaved };
    // `accepted` is the alert's first button ("Unlock", "Save Document").
    using AlertAnswer = std::function<void(bool accepted)>;
    using Done = std::function<void(bool succeeded)>;
    struct Steps
    {
        std::function<bool()> sheetAttached;
        // Runs `again` after kRetryMilliseconds.
        std::function<void(std::function<void()> again)> retryLater;
        std::function<bool()> locked;
        // The document has a file of its own (not a draft).
        std::function<bool()> hasFile;
        std::function<void(Alert alert, AlertAnswer answer)> alert;
        std::function<void(Done done)> unlock;
        std::function<void(Done done)> save;
        std::function<void()> presentIdentity;
    };

    static void start(Steps steps);
    static QString message(Alert alert);
    static QString acceptButton(Alert alert);
    static QString declineButton(Alert alert);
};
