/*
 * Drives the signing flow through a scripted scene and compares the order of its steps with an
 * expected log. The flow waits for an attached sheet to go, then deals with a locked document,
 * then with one that has no file, and last asks for the identity. A declined alert or a failed
 * step ends it there.
 */
#include "model/signing/SigningFlow.h"

#include <QStringList>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// A document and a user as the flow meets them; what happened is written to `log`.
struct Scene
{
    // The cases name these fields in designated initializers, which have to follow the order of
    // declaration.
    int sheetUpFor = 0; // checks that still find a sheet attached
    bool locked = false;
    bool hasFile = true;
    bool answerYes = true;
    bool unlockWorks = true;
    bool saveWorks = true;
    QStringList log;

    // The functions are matched to the flow's steps by position and hold a pointer to this scene,
    // so it must outlive the flow and not move. Each answers before it returns, so the log is
    // complete once start returns.
    SigningFlow::Steps steps()
    {
        // Counts down at every check: 2 answers yes twice and then no, which gives two retries.
        return {[this] { return sheetUpFor-- > 0; },
                [this](std::function<void()> again) {
                    log << u"retry"_s;
                    again();
                },
                [this] { return locked; },
                [this] { return hasFile; },
                [this](SigningFlow::Alert alert, SigningFlow::AlertAnswer answer) {
                    log << u"alert "_s + SigningFlow::message(alert);
                    answer(answerYes);
                },
                [this](SigningFlow::Done done) {
                    log << u"unlock"_s;
                    locked = !unlockWorks;
                    done(unlockWorks);
                },
                [this](SigningFlow::Done done) {
                    log << u"save"_s;
                    hasFile = saveWorks;
                    done(saveWorks);
                },
                [this] { log << u"identity"_s; }};
    }
};

} // namespace

TEST(SigningFlow, ChecksLeadToTheIdentitySheetOnlyWhenTheDocumentMaySign)
{
    const QString locked = u"alert Locked Documents can't be signed. Unlock or duplicate the document first"_s;
    const QString unsaved = u"alert Document should be saved before a digital signature can be applied"_s;
    const struct
    {
        const char *name;
        Scene scene;
        QStringList log;
    } cases[] = {
        {"saved and unlocked", {}, {u"identity"_s}},
        {"a sheet up twice", {.sheetUpFor = 2}, {u"retry"_s, u"retry"_s, u"identity"_s}},
        {"locked, unlocked", {.locked = true}, {locked, u"unlock"_s, u"identity"_s}},
        {"locked, closed", {.locked = true, .answerYes = false}, {locked}},
        {"unlock fails", {.locked = true, .unlockWorks = false}, {locked, u"unlock"_s}},
        {"never saved, saved", {.hasFile = false}, {unsaved, u"save"_s, u"identity"_s}},
        {"never saved, don't save", {.hasFile = false, .answerYes = false}, {unsaved}},
        // A failed save asks for no identity.
        {"save fails", {.hasFile = false, .saveWorks = false}, {unsaved, u"save"_s}},
        {"locked and never saved", {.locked = true, .hasFile = false}, {locked, u"unlock"_s, unsaved, u"save"_s, u"identity"_s}},
    };
    for (const auto &c : cases) {
        // The steps change the scene, so each run works on a copy of the constant case.
        Scene scene = c.scene;
        SigningFlow::start(scene.steps());
        EXPECT_EQ(scene.log, c.log) << c.name;
    }
}
