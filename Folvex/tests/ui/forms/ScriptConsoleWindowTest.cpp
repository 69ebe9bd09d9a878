/*
 * Drives the JavaScript console of a document view and reads the results back from its log.
 * Scripts go in by two ways: typed into the console's input and started with its Run button, or
 * run directly through the view's form scripts, as a document's own would be. The fixture looks
 * the console up among the view's children on each use, so showJavaScriptConsole() has to come
 * before log() or run().
 */
#include "model/ModelFixtures.h"
#include "model/pageview/PageViewFixtures.h"
#include "render/RZPDFBackgroundPageRenderer.h"
#include "services/pageview/ScriptConsoleLog.h"
#include "ui/forms/ScriptConsoleWindow.h"
#include "ui/pageview/RZPDFDocDisplay.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTextBlock>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

class ScriptConsoleWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        display.setDocument(ModelFixtures::opened(PageViewFixtures::formWithCalculation("event.value = 1;")));
    }
    ScriptConsoleWindow *console() const { return display.findChild<ScriptConsoleWindow *>(); }
    QString log() const { return console()->consoleTextView()->toPlainText(); }
    void run(const QString &script)
    {
        console()->scriptTextView()->setPlainText(script);
        for (auto *button : console()->findChildren<QPushButton *>()) {
            if (button->text() == u"Run"_s)
                button->click();
        }
    }
    // The colour of the message of the log's last line.
    QColor lastMessageColour() const
    {
        // Empty blocks are passed over because a line break at the end of the log leaves one
        // behind. The last fragment of the block is read, so text in another format ahead of the
        // message doesn't count.
        QTextBlock block = console()->consoleTextView()->document()->lastBlock();
        while (block.isValid() && block.text().isEmpty())
            block = block.previous();
        return block.isValid() ? (--block.end()).fragment().charFormat().foreground().color() : QColor();
    }

    // Must stay ahead of display, which is built from it and destroyed before it.
    RZPDFBackgroundPageRenderer renderer;
    RZPDFDocDisplay display{renderer};
};

} // namespace

TEST_F(ScriptConsoleWindowTest, HeldLinesShowWhenTheWindowFirstOpens)
{
    // No window exists yet, so the line has to be held; clearing at this stage must not drop it.
    display.formScripts().executeJavaScript(u"console.println('early'); console.clear();"_s);
    EXPECT_EQ(console(), nullptr);
    display.showJavaScriptConsole();
    ASSERT_NE(console(), nullptr);
    EXPECT_TRUE(console()->isVisible());
    EXPECT_TRUE(log().contains(u": early"_s)) << log().toStdString();
    EXPECT_TRUE(console()->windowTitle().endsWith(u": JavaScript Console"_s));
    EXPECT_EQ(console()->scriptTextView()->font().pointSize(), 11);
}

TEST_F(ScriptConsoleWindowTest, TypedScriptsRunInThePageViewsContext)
{
    display.showJavaScriptConsole();
    run(u"console.println(6 * 7)"_s);
    EXPECT_TRUE(log().contains(u": 42"_s));
    EXPECT_EQ(lastMessageColour(), QColor(Qt::black));
    // The input stays, so it can be run again.
    EXPECT_EQ(console()->scriptTextView()->toPlainText(), u"console.println(6 * 7)"_s);

    // Empties the log so that the counts below cover just the failing script: one message on one
    // line.
    console()->clearConsole();
    run(u"nosuch()"_s);
    EXPECT_EQ(log().count(u"JavaScript exception in "_s), 1) << log().toStdString();
    EXPECT_EQ(log().count(u'\n'), 1);
    EXPECT_EQ(lastMessageColour(), QColor(Qt::red));

    // An empty input adds nothing; a closed window goes on collecting.
    console()->clearScript();
    run(QString());
    console()->close();
    display.formScripts().executeJavaScript(u"console.println('later')"_s);
    display.formScripts().executeJavaScript(u"console.show()"_s);
    EXPECT_TRUE(console()->isVisible());
    EXPECT_TRUE(log().contains(u": later"_s));
    display.formScripts().executeJavaScript(u"console.hide()"_s);
    EXPECT_FALSE(console()->isVisible());
}
