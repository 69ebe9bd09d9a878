/*
 * Checks how web import settings move between stored defaults, the unit shown to the user and a
 * page layout. Tests that touch storage create a preferences file in a temporary folder, register
 * the defaults there and read settings from it in a chosen unit. One of them also saves and reads
 * back in another unit, so that a margin passes through points both ways. The other tests call the
 * static conversions and the address search, or fill in a settings value by hand, and need no
 * storage.
 */
#include "model/webimport/WebImportSettings.h"
#include "platform/UserDefaults.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// The folder is declared before the defaults, so it exists when the file path is built and is
// removed after the UserDefaults object is gone.
struct Defaults
{
    Defaults() : defaults(folder.filePath(u"prefs.conf"_s)) { WebImportSettings::registerDefaults(defaults); }
    QTemporaryDir folder;
    UserDefaults defaults;
};

TEST(WebImportSettings, WithNothingStoredTheDefaultsShow)
{
    Defaults store;
    const WebImportSettings settings = WebImportSettings::read(store.defaults, WebImportSettings::points);
    EXPECT_EQ(settings.levels, 2);
    EXPECT_EQ(settings.followOption, 0);
    EXPECT_EQ(settings.maximumPages, 200);
    EXPECT_TRUE(settings.includeURLs);
    EXPECT_EQ(settings.marginsConverted, (std::array<double, 4>{36, 36, 36, 36}));
    EXPECT_EQ(settings.excludeExtensions, WebImportLinks::defaultExcludedExtensions());
}

TEST(WebImportSettings, MarginsShowInTheUsersUnitAndAreKeptInPoints)
{
    Defaults store;
    WebImportSettings settings = WebImportSettings::read(store.defaults, WebImportSettings::millimetres);
    // The default margin of 36 points is half an inch, so it reads as 36 / 72 * 25.4 = 12.7 mm.
    EXPECT_NEAR(settings.marginsConverted[WebImportSettings::top], 12.7, 1e-9);
    // 25.4 mm is one inch: it must be stored as 72 points and read back below as 1.0 inch.
    settings.marginsConverted[WebImportSettings::left] = 25.4;
    settings.maximumPages = 7;
    settings.excludeExtensions = {u"png"_s, u"mov"_s};
    settings.save(store.defaults);
    EXPECT_NEAR(store.defaults.floatForKey(u"HTMLImportTopMargin"_s), 36, 1e-4);
    EXPECT_NEAR(store.defaults.floatForKey(u"HTMLImportLeftMargin"_s), 72, 1e-4);
    // The list is kept as one string with a space between the extensions, and reading splits it
    // again.
    EXPECT_EQ(store.defaults.stringForKey(u"HTMLImportDiscludeExtensions"_s), u"png mov"_s);
    const WebImportSettings again = WebImportSettings::read(store.defaults, WebImportSettings::inches);
    EXPECT_NEAR(again.marginsConverted[WebImportSettings::left], 1.0, 1e-6);
    EXPECT_EQ(again.maximumPages, 200) << "the page limit is never stored";
    EXPECT_EQ(again.excludeExtensions, (QStringList{u"png"_s, u"mov"_s}));
    const QMarginsF points = again.pageLayout().margins(QPageLayout::Point);
    EXPECT_NEAR(points.left(), 72, 1e-3);
    EXPECT_NEAR(points.top(), 36, 1e-3);
}

TEST(WebImportSettings, UnitConversions)
{
    EXPECT_DOUBLE_EQ(WebImportSettings::convert(72, WebImportSettings::points, WebImportSettings::inches), 1);
    EXPECT_NEAR(WebImportSettings::convert(1, WebImportSettings::inches, WebImportSettings::millimetres), 25.4, 1e-9);
    EXPECT_NEAR(WebImportSettings::toPoints(25.4, WebImportSettings::millimetres), 72, 1e-9);
    EXPECT_EQ(WebImportSettings::unitsText(WebImportSettings::millimetres), u"mm"_s);
}

TEST(WebImportSettings, TheLastAddressInTheTextCounts)
{
    EXPECT_EQ(WebImportSettings::addressIn(u"see http://one.test/a.html and https://two.test/b.html"_s),
              QUrl(u"https://two.test/b.html"_s));
    // Without a scheme, a leading www gets http and an absolute path becomes a file URL. Text with
    // neither, or a null string, gives no address.
    EXPECT_EQ(WebImportSettings::addressIn(u"www.example.test"_s), QUrl(u"http://www.example.test"_s));
    EXPECT_EQ(WebImportSettings::addressIn(u"/tmp/site/index.html"_s), QUrl(u"file:///tmp/site/index.html"_s));
    EXPECT_FALSE(WebImportSettings::addressIn(u"no address here"_s));
    EXPECT_FALSE(WebImportSettings::addressIn(QString()));
}

TEST(WebImportSettings, PageSetupTextNamesPaperAndOrientation)
{
    WebImportSettings settings;
    settings.paperKey = u"A4"_s;
    settings.landscape = true;
    EXPECT_EQ(settings.pageSetupText(), u"A4, Landscape"_s);
    EXPECT_EQ(settings.pageLayout().orientation(), QPageLayout::Landscape);
}

} // namespace
