/*
 * Builds small PDFs whose objects are action dictionaries and reads them back through the public
 * action classes. The tests cover the mapping between type names and numbers, the following of
 * /Next chains, including chains that loop, and the lookup of additional actions by trigger.
 * Actions are reached through references, as they would be in a real file.
 */
#include <QBPDFKit/document/QBPDFDocument.h>
#include "document/QBPDFDocumentDetail.h"
#include <QBPDFKit/navigation/QBPDFAction.h>
#include <QBPDFKit/navigation/QBPDFAdditionalActions.h>
#include <QBPDFKit/objects/QBPDFObjectDictionary.h>
#include <QBPDFKit/objects/QBPDFObjectName.h>
#include <QBPDFKit/objects/QBPDFObjectStream.h>
#include "support/AnnotatedPdf.h"

#include <gtest/gtest.h>

#include <functional>

using namespace Qt::StringLiterals;

namespace {

// Passes a reference instead of the dictionary itself, so creating the action also depends on the
// reference being resolved in this document.
std::shared_ptr<QBPDFAction> actionOf(const std::shared_ptr<QBPDFDocument> &document, quint32 number)
{
    return QBPDFAction::initWithDictionary(QBPDFMakeReferenceWithID(qbpdf::objectHolder(document), number, 0), document);
}

} // namespace

TEST(QBPDFAction, TypeNamesBothWays)
{
    EXPECT_EQ(QBPDFActionTypeFromString(u"SubmitForm"_s), QBPDFActionTypeSubmitForm);
    // Names are matched with their case; an unknown one gives the None type. In the other
    // direction, a number without a name gives a null string.
    EXPECT_EQ(QBPDFActionTypeFromString(u"submitform"_s), QBPDFActionTypeNone);
    EXPECT_EQ(QBPDFActionStringForType(14), u"JavaScript"_s);
    EXPECT_TRUE(QBPDFActionStringForType(19).isNull());
    EXPECT_TRUE(QBPDFActionStringForType(0).isNull());
}

TEST(QBPDFAction, ReadsNamesScriptsAndChains)
{
    const QByteArray script = "app.alert('hi');";
    // The script is stored deflated, so reading it requires following the reference and decoding
    // the stream.
    const QByteArray packed = QBPDFMakeStreamByDeflating(script)->storedBytes();
    PdfBuilder pdf = PdfBuilder::withPages(1);
    pdf.setStream(20, "/Filter /FlateDecode", packed);
    // Object 99 does not exist. It is left out of the list, which gives three next actions from
    // four references, in their order.
    pdf.set(21, "<< /S /JavaScript /JS 20 0 R /Next [22 0 R 23 0 R 99 0 R 24 0 R] >>");
    pdf.set(22, "<< /S /Named /N /Print >>");
    // /N is a string here where a name is expected, so the action exists but its name() is null.
    pdf.set(23, "<< /S /Named /N (Print) >>");
    pdf.set(24, "<< /S /Hide /Next 22 0 R >>");
    const auto document = QBPDFDocument::initWithData(pdf.build());

    const auto action = actionOf(document, 21);
    ASSERT_TRUE(action);
    EXPECT_EQ(action->actionType(), QBPDFActionTypeJavaScript);
    EXPECT_EQ(action->javaScriptCode(), QString::fromLatin1(script));
    const auto next = action->nextActions().value_or(QList<std::shared_ptr<QBPDFAction>>());
    ASSERT_EQ(next.size(), 3);
    EXPECT_EQ(next[0]->name()->stringValue(), u"Print"_s);
    EXPECT_EQ(next[1]->name(), nullptr);
    // A single dictionary under /Next counts as a list of one. Without /Next there is no list at
    // all, rather than an empty one.
    EXPECT_EQ(next[2]->nextActions()->size(), 1);
    EXPECT_FALSE(next[0]->nextActions());
    EXPECT_EQ(QBPDFAction::initWithDictionary(nullptr, document), nullptr);
}

TEST(QBPDFAction, UriChainThatLoopsEnds)
{
    // 20 leads to 21, and 21 leads back to 20 and to itself; 22 leads only to itself.
    const auto document = annotatedDocument(
        {}, {{20, "<< /S /URI /URI (http://a/) /Next 21 0 R >>"}, {21, "<< /S /URI /URI (http://b/) /Next [20 0 R 21 0 R] >>"},
             {22, "<< /S /URI /URI (http://c/) /Next 22 0 R >>"}});
    int visited = 0;
    const std::function<void(const std::shared_ptr<QBPDFAction> &)> walk = [&](const std::shared_ptr<QBPDFAction> &action) {
        ++visited;
        // Stops the recursion if a loop is not cut, so a regression shows as a failed test and not
        // as a stack overflow.
        ASSERT_LT(visited, 100);
        for (const auto &next : action->nextActions().value_or(QList<std::shared_ptr<QBPDFAction>>()))
            walk(next);
    };
    walk(actionOf(document, 20));
    // Only 20 and 21 are visited: both links of 21 point to actions already on the way there, so
    // they are dropped.
    EXPECT_EQ(visited, 2);
    visited = 0;
    walk(actionOf(document, 22));
    EXPECT_EQ(visited, 1);
    EXPECT_FALSE(actionOf(document, 20)->description().isEmpty());
}

TEST(QBPDFAdditionalActions, TriggersAndKeys)
{
    // The same key has two meanings, and the flag chooses between them: C is Calculate with true
    // and page close with false. Case matters here too, and an unknown key gives 0.
    EXPECT_EQ(QBPDFAdditionalActionTypeFromString(u"C"_s, true), QBPDFAdditionalActionTypeCalculate);
    EXPECT_EQ(QBPDFAdditionalActionTypeFromString(u"C"_s, false), QBPDFAdditionalActionTypePageClose);
    EXPECT_EQ(QBPDFAdditionalActionTypeFromString(u"Fo"_s, true), QBPDFAdditionalActionTypeFocus);
    EXPECT_EQ(QBPDFAdditionalActionTypeFromString(u"fo"_s, true), 0u);
    EXPECT_TRUE(QBPDFAdditionalActionStringForType(21).isNull());

    const auto document = annotatedDocument({}, {{20, "<< /U << /S /JavaScript /JS (go()) >> /C << /S /Named /N /Next >> >>"}});
    const auto actions =
        QBPDFAdditionalActions::initWithDictionary(QBPDFMakeReferenceWithID(qbpdf::objectHolder(document), 20, 0), document);
    ASSERT_TRUE(actions);
    EXPECT_EQ(actions->actionForAdditionalActionType(QBPDFAdditionalActionTypeMouseUp)->actionType(),
              QBPDFActionTypeJavaScript);
    EXPECT_EQ(actions->actionForAdditionalActionType(QBPDFAdditionalActionTypeMouseDown), nullptr);
    EXPECT_EQ(actions->actionForAdditionalActionType(QBPDFAdditionalActionTypePageClose)->actionType(),
              QBPDFActionTypeNamed);
    // The single /C entry answers for both triggers that share the key, since the dictionary does
    // not say which was meant.
    EXPECT_EQ(actions->actionForAdditionalActionType(QBPDFAdditionalActionTypeCalculate)->actionType(),
              QBPDFActionTypeNamed);
}
