/*
 * Plays whole conversations about opening a PDF, with scripted answers in place of the user, and
 * compares the questions and the ending with an expected list. The callbacks answer from inside
 * the question, so a conversation runs to its end, or to a question left open, within read(). The
 * PDFs are a locked one, which asks for a password, and one readable only by redrawing, which asks
 * about repair.
 */
#include "ModelFixtures.h"

#include "model/document/OpenConversation.h"
#include "model/document/RZPDFDocument.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// The questions a conversation asked and how it ended, one word each ("password PROMPT",
// "repair", "opened", "failed ALERT"), answered from a script of answers.
struct Transcript
{
    QStringList lines;
    qsizetype tries = 0;
};

Transcript converse(const QString &path, QStringList passwords, bool keepRepaired)
{
    Transcript transcript;
    // The callbacks hold references to the locals here, and are all set before the answerer is
    // moved into the conversation.
    OpenConversation::Answerer answerer;
    answerer.askRepair = [&](OpenConversation &conversation) {
        transcript.lines.append(u"repair"_s);
        conversation.answerRepair(keepRepaired);
    };
    answerer.askPassword = [&](OpenConversation &conversation, const std::optional<QString> &prompt) {
        transcript.lines.append(u"password "_s + prompt.value_or(u"-"_s));
        // With the script used up no answer is given, which leaves the conversation waiting and
        // lets read() return.
        if (!passwords.isEmpty())
            conversation.answerPassword(passwords.takeFirst());
    };
    answerer.opened = [&](OpenConversation &) { transcript.lines.append(u"opened"_s); };
    answerer.failed = [&](OpenConversation &, const std::optional<DocumentAlert> &error) {
        transcript.lines.append(u"failed "_s + (error ? error->message : u"-"_s));
    };
    OpenConversation conversation(RZPDFDocument::create(), std::move(answerer));
    conversation.read(path);
    // Read while the conversation still exists; it ends with this function.
    transcript.tries = conversation.passwordTries();
    return transcript;
}

} // namespace

TEST(OpenConversation, AsksEachQuestionInTurnUntilTheDocumentOpensOrFails)
{
    QTemporaryDir folder;
    const QString locked = ModelFixtures::writeFile(
        folder, u"locked.pdf"_s, ModelFixtures::encrypted(ModelFixtures::pages(1), u"user"_s, u"owner"_s, 0xFFFFFFFC));
    const QString redrawn = ModelFixtures::writeFile(folder, u"redrawn.pdf"_s, ModelFixtures::readableOnlyByRedrawing());
    const QString again = u"Password Incorrect. Try Again."_s;
    struct Case
    {
        QString path;
        QStringList passwords;
        bool keepRepaired;
        QStringList expected;
        qsizetype tries;
    };
    // The first question comes without a prompt, noted as "-", and the later ones say that the
    // password was wrong. Tries count each password given, the right one too: "bad" then "user"
    // makes 2.
    const Case cases[] = {
        {locked, {u"bad"_s, u"user"_s}, false, {u"password -"_s, u"password "_s + again, u"opened"_s}, 2},
        // The third wrong password ends the read.
        {locked, {u"a"_s, u"b"_s, u"c"_s}, false,
         {u"password -"_s, u"password "_s + again, u"password "_s + again, u"failed "_s + again}, 3},
        // No answer: the question stays open and nothing more happens.
        {locked, {}, false, {u"password -"_s}, 0},
        {redrawn, {}, true, {u"repair"_s, u"opened"_s}, 0},
        // A declined repair says nothing more: the user saw the question.
        {redrawn, {}, false, {u"repair"_s, u"failed -"_s}, 0},
    };
    for (const Case &each : cases) {
        const Transcript transcript = converse(each.path, each.passwords, each.keepRepaired);
        EXPECT_EQ(transcript.lines, each.expected) << qPrintable(transcript.lines.join(u" | "_s));
        EXPECT_EQ(transcript.tries, each.tries);
    }
}
