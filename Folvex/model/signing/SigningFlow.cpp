/*
 * Walks through the conditions for signing one at a time and starts again from the top after a
 * wait or a successful unlock, as the state may have changed meanwhile. Each callback holds the
 * shared steps, which keeps them alive across the asynchronous answers after start has returned.
 */
#include "model/signing/SigningFlow.h"

#include <memory>

namespace {

void check(const std::shared_ptr<const SigningFlow::Steps> &steps)
{
    if (steps->sheetAttached()) {
        // Returns at once instead of blocking; the later call repeats every check.
        steps->retryLater([steps] { check(steps); });
        return;
    }
    if (steps->locked()) {
        steps->alert(SigningFlow::Alert::locked, [steps](bool unlock) {
            if (unlock)
                steps->unlock([steps](bool unlocked) {
                    if (unlocked)
                        check(steps);
                });
        });
        return;
    }
    if (steps->hasFile()) {
        steps->presentIdentity();
        return;
    }
    // The identity is asked for only once the document is safely saved.
    steps->alert(SigningFlow::Alert::unsaved, [steps](bool save) {
        if (save)
            steps->save([steps](bool saved) {
                // A successful save goes straight to the identity, without another round of
                // checks.
                if (saved)
                    steps->presentIdentity();
            });
    });
}

} // namespace

void SigningFlow::start(Steps steps)
{
    // The steps move to the heap because the callbacks outlive this call.
    check(std::make_shared<const Steps>(std::move(steps)));
}

QString SigningFlow::message(Alert alert)
{
    return alert == Alert::locked ? tr("Locked Documents can't be signed. Unlock or duplicate the document first")
                                  : tr("Document should be saved before a digital signature can be applied");
}

QString SigningFlow::acceptButton(Alert alert)
{
    return alert == Alert::locked ? tr("Unlock") : tr("Save Document");
}

QString SigningFlow::declineButton(Alert alert)
{
    return alert == Alert::locked ? tr("Close") : tr("Don't Save");
}
