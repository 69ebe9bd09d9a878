/*
 * Checks the style defaults kept for each tool number: registered values apply until something is
 * stored, stored values outlast the objects that wrote them, and unusable ones are replaced on
 * reading. Everything goes through a UserDefaults on a file in a temporary folder, under keys made
 * of the tool number, a dash and the property name.
 */
#include "model/view/style/ToolStyleDefaults.h"
#include "platform/UserDefaults.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

TEST(ToolStyleDefaults, RegisteredTablesAndStoredValuesSurviveARestart)
{
    QTemporaryDir folder;
    // Shared by both halves, so the second pair of objects opens the file that the first one
    // wrote.
    const QString path = folder.filePath(u"prefs.conf"_s);
    {
        // The block plays the part of one run: its end destroys both objects before the file is
        // opened again. The defaults come first because the tools are built on them.
        UserDefaults defaults(path);
        ToolStyleDefaults tools(defaults);
        const QVariantMap callout = tools.defaultsFor(104, {u"patternArray"_s, u"strokeEndpoints"_s, u"strokeWidth"_s});
        EXPECT_EQ(callout.value(u"strokeEndpoints"_s).toStringList(), QStringList{u"OpenArrow"_s});
        EXPECT_EQ(ToolStyleDefaults::patternFrom(callout.value(u"patternArray"_s)), QList<double>());
        EXPECT_EQ(callout.value(u"strokeWidth"_s).toDouble(), 1.0);
        // The selection tools have no defaults.
        EXPECT_TRUE(tools.defaultsFor(1, {u"patternArray"_s, u"strokeWidth"_s}).isEmpty());

        QStringList written;
        // Collects each key with the text stored for it; a list is joined with commas, and 4.0
        // becomes "4".
        tools.setWriteObserver([&](const QString &key, const QString &text) { written.append(key + u' ' + text); });
        tools.store(99, u"patternArray"_s, QVariant::fromValue(QList<double>{1, 2, 0, 0}));
        tools.store(98, u"patternArray"_s, u"nil"_s);
        tools.store(104, u"strokeEndpoints"_s, QStringList{u"Circle"_s});
        tools.store(98, u"strokeWidth"_s, 4.0);
        EXPECT_EQ(written, (QStringList{u"99-patternArray 1,2,0,0"_s, u"98-patternArray nil"_s,
                                        u"104-strokeEndpoints Circle"_s, u"98-strokeWidth 4"_s}));
    }
    UserDefaults defaults(path);
    ToolStyleDefaults tools(defaults);
    EXPECT_EQ(ToolStyleDefaults::patternFrom(tools.defaultsFor(99, {u"patternArray"_s}).value(u"patternArray"_s)),
              (QList<double>{1, 2, 0, 0}));
    // std::in_place builds an optional that holds a default PatternArray, so the stored "nil" must
    // come back as a value; an empty optional would not match.
    EXPECT_EQ(ToolStyleDefaults::patternFrom(tools.defaultsFor(98, {u"patternArray"_s}).value(u"patternArray"_s)),
              std::optional<DashStyle::PatternArray>(std::in_place));
    EXPECT_EQ(tools.defaultsFor(104, {u"strokeEndpoints"_s}).value(u"strokeEndpoints"_s).toStringList(),
              QStringList{u"Circle"_s});
    EXPECT_EQ(tools.defaultsFor(98, {u"strokeWidth"_s}).value(u"strokeWidth"_s).toDouble(), 4.0);
}

TEST(ToolStyleDefaults, StoredValuesOfTheWrongKindReadAsRegistered)
{
    QTemporaryDir folder;
    UserDefaults defaults(folder.filePath(u"prefs.conf"_s));
    ToolStyleDefaults tools(defaults);
    // Written straight to the preferences, past store(), so the values reach defaultsFor() in a
    // form that store() did not produce.
    defaults.setObject(u"99-patternArray"_s, u"1,x"_s);
    defaults.setObject(u"99-strokeEndpoints"_s, QStringList{u"Bogus"_s, u"None"_s});
    defaults.setObject(u"99-strokeWidth"_s, -3);
    defaults.setObject(u"24-patternArray"_s, 7);
    defaults.setObject(u"24-strokeWidth"_s, u"wide"_s);
    const QVariantMap scribble = tools.defaultsFor(99, {u"patternArray"_s, u"strokeEndpoints"_s, u"strokeWidth"_s});
    // One bad element discards the whole list: "1,x" gives an empty list, not {1}.
    EXPECT_EQ(ToolStyleDefaults::patternFrom(scribble.value(u"patternArray"_s)), QList<double>());
    EXPECT_EQ(scribble.value(u"strokeEndpoints"_s).toStringList(), (QStringList{u"None"_s, u"None"_s}));
    // A width of -3 is a number but out of range, so it is replaced just like the text "wide"
    // below.
    EXPECT_EQ(scribble.value(u"strokeWidth"_s).toDouble(), 1.0);
    const QVariantMap comment = tools.defaultsFor(24, {u"patternArray"_s, u"strokeWidth"_s});
    EXPECT_EQ(ToolStyleDefaults::patternFrom(comment.value(u"patternArray"_s)), QList<double>());
    EXPECT_EQ(comment.value(u"strokeWidth"_s).toDouble(), 1.0);
}
