/*
 * Tests that the script runtime module loads from its expected place, that loading it again gives
 * the same shared runtime, and that a failed load returns an error text instead of a runtime.
 */
#include "services/scripting/ScriptRuntime.h"

#include <QTemporaryFile>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

TEST(ScriptRuntimeTest, LoadsFromBesideTheEngineLibrary)
{
    EXPECT_TRUE(ScriptRuntime::moduleFile().endsWith(u"/folvex/libFolvexScriptRuntime.so"_s));
    ASSERT_TRUE(ScriptRuntime::shared());
    EXPECT_EQ(ScriptRuntime::load(ScriptRuntime::moduleFile()).runtime, ScriptRuntime::shared());
}

TEST(ScriptRuntimeTest, AFileThatIsNoModuleGivesTheReason)
{
    QTemporaryFile notAModule;
    ASSERT_TRUE(notAModule.open());
    notAModule.write("not a library");
    notAModule.close();
    // The empty name is a case of its own: it must give the same kind of message as a file with
    // the wrong content.
    for (const QString &file : {notAModule.fileName(), QString()}) {
        const ScriptRuntime::Loaded loaded = ScriptRuntime::load(file);
        EXPECT_FALSE(loaded.runtime);
        EXPECT_TRUE(loaded.error.startsWith(u"The script runtime cannot be loaded: "_s)) << loaded.error.toStdString();
    }
}

} // namespace
