// A form's PDF reply runs no scripts, whatever the preference says.
#include "model/ModelFixtures.h"

#include "model/document/RZPDFDocument.h"
#include "render/RZPDFBackgroundPageRenderer.h"
#include "services/pageview/FormScriptBridge.h"
#include "services/settings/QBPreferencesManager.h"
#include "ui/pageview/RZPDFDocDisplay.h"
#include "ui/pageview/ScriptlessDocuments.h"

#include <gtest/gtest.h>

TEST(ScriptlessDocuments, AReplyGetsNoScriptContext)
{
    // With scripts off in the preferences the ordinary document would have no script context
    // either, and the comparison below would show nothing.
    if (!QBPreferencesManager::sharedManager().enableJavascript())
        GTEST_SKIP() << "scripts are off in this environment's preferences";
    const QByteArray pdf = ModelFixtures::pagesWithFields({{ModelFixtures::textField("a")}});
    RZPDFBackgroundPageRenderer renderer;
    RZPDFDocDisplay view(renderer);
    view.setDocument(ModelFixtures::opened(pdf));
    EXPECT_NE(view.formScripts().javaScript(), nullptr);

    // The same bytes in the same view: the call to add() is what sets this document apart from the
    // first, so the missing context must come from it. It is made before the view receives the
    // document.
    const auto reply = ModelFixtures::opened(pdf);
    ScriptlessDocuments::add(reply);
    view.setDocument(reply);
    EXPECT_EQ(view.formScripts().javaScript(), nullptr);
}
