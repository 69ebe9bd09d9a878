/*
 * Runs scripts through PageOpenScript and checks the outcome for one that ends, one that fails and
 * one that never returns.
 */
#include "services/scripting/PageOpenScript.h"

#include "../LogCapture.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;
using namespace Qt::StringLiterals;

namespace {

TEST(PageOpenScriptTest, RunsPlainScripts)
{
    EXPECT_EQ(PageOpenScript::run(u"var x = 1 + 1; x"_s), PageOpenScript::Outcome::Completed);
}

TEST(PageOpenScriptTest, ReachesNoFileNetworkOrConsole)
{
    // Reading an undefined name throws in JavaScript, so Failed shows that the global is absent;
    // an existing one would answer toString().
    for (const QString &name : {u"XMLHttpRequest"_s, u"require"_s, u"console"_s, u"Qt"_s, u"setTimeout"_s, u"importScripts"_s}) {
        LogCapture log;
        EXPECT_EQ(PageOpenScript::run(name + u".toString()"_s), PageOpenScript::Outcome::Failed) << name.toStdString();
    }
}

TEST(PageOpenScriptTest, AnEndlessScriptIsInterrupted)
{
    LogCapture log;
    // The short limit keeps the test quick, as the loop never ends by itself.
    EXPECT_EQ(PageOpenScript::run(u"for (;;) {}"_s, 200ms), PageOpenScript::Outcome::Interrupted);
    EXPECT_TRUE(log.lines().join(u"\n"_s).contains(u"Page-open script stopped"_s));
}

} // namespace
