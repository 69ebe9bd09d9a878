/*
 * Checks how ViewSettings carries the state of a document's view between the view models and a
 * stored map. A map must come back as equal settings, also by way of an ini file. Values that
 * can't be read make the whole map invalid, while readable numbers out of range are corrected. The
 * last test goes the full way, capturing a PageLayout and a ZoomModel and applying the result to
 * new ones.
 */
#include "model/view/PageLayout.h"
#include "model/view/ViewSettings.h"
#include "model/view/ZoomModel.h"

#include <QSettings>
#include <QTimeZone>
#include <QTemporaryDir>
#include <cmath>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// A valid starting point for the tests below: when one changes a single key and the map is
// refused, that key is the reason.
ViewSettings everyValue()
{
    ViewSettings settings;
    settings.viewState = 1;
    settings.zoom = 2.5f;
    settings.viewingScale = 2;
    settings.startPage = 41;
    settings.zoomToFit = 2;
    settings.contentSize = {1024, 700};
    settings.windowPosition = {30, 60};
    // A fixed time in UTC keeps the comparison independent of the machine's time zone.
    settings.lastAccess = QDateTime(QDate(2026, 12, 15), QTime(23, 30), QTimeZone::utc());
    settings.highlightFormFields = true;
    settings.highlightLinks = false;
    settings.editingBarVisible = 1;
    settings.thumbnailZoom = 0.75f;
    settings.facingCover = 1;
    return settings;
}

} // namespace

TEST(ViewSettings, RoundTripsThroughAMapAndASettingsFile)
{
    const ViewSettings settings = everyValue();
    // The result is optional, and an empty one equals no settings, so this also checks that the
    // map was accepted.
    EXPECT_EQ(ViewSettings::fromVariantMap(settings.toVariantMap()), settings);
    ViewSettings sparse;
    EXPECT_EQ(ViewSettings::fromVariantMap(sparse.toVariantMap()), sparse) << "values never stored stay none";

    // A settings file gives numbers back as text.
    QTemporaryDir folder;
    const QString path = folder.filePath(u"settings.ini"_s);
    {
        // The scope matters: QSettings writes its pending changes at the latest when it is
        // destroyed, before the file is opened again below.
        QSettings file(path, QSettings::IniFormat);
        const QVariantMap map = settings.toVariantMap();
        for (auto entry = map.begin(); entry != map.end(); ++entry)
            file.setValue(entry.key(), entry.value());
    }
    QSettings file(path, QSettings::IniFormat);
    QVariantMap read;
    for (const QString &key : file.allKeys())
        read.insert(key, file.value(key));
    EXPECT_EQ(ViewSettings::fromVariantMap(read), settings);
}

TEST(ViewSettings, DamagedSettingsAreIgnored)
{
    const QVariantMap whole = everyValue().toVariantMap();
    struct Case
    {
        const char *name;
        QString key;
        QVariant value; // an invalid variant removes the key
    };
    // The type counts as well as the value: true is refused for zoomToFit, which holds a number. A
    // missing viewState or startPage is refused too, so these two keys are required.
    const Case cases[] = {
        {"zoom not a number", u"zoom"_s, u"abc"_s},
        {"zoom NaN", u"zoom"_s, std::nan("")},
        {"start page infinite", u"startPage"_s, HUGE_VAL},
        {"view state missing", u"viewState"_s, QVariant()},
        {"start page missing", u"startPage"_s, QVariant()},
        {"a flag that is no flag", u"highlightLinks"_s, u"maybe"_s},
        {"a flag given as a number", u"zoomToFit"_s, true},
        {"a size that is no size", u"contentSize"_s, u"big"_s},
    };
    for (const Case &each : cases) {
        SCOPED_TRACE(each.name);
        QVariantMap map = whole;
        if (each.value.isValid())
            map.insert(each.key, each.value);
        else
            map.remove(each.key);
        EXPECT_FALSE(ViewSettings::fromVariantMap(map).has_value());
    }
    EXPECT_FALSE(ViewSettings::fromVariantMap({}).has_value());
}

TEST(ViewSettings, ValuesOutOfRangeFollowTheViewsRules)
{
    QVariantMap map = everyValue().toVariantMap();
    map.insert(u"viewState"_s, 5);
    map.insert(u"zoom"_s, 40);
    map.insert(u"startPage"_s, -3);
    map.insert(u"zoomToFit"_s, 9);
    const auto settings = ViewSettings::fromVariantMap(map);
    ASSERT_TRUE(settings);
    // The two modes, 5 and 9, fall back to 0, while the zoom and the start page move to the
    // nearest limit: 40 becomes 16 and -3 becomes 0.
    EXPECT_EQ(settings->viewState, 0);
    EXPECT_EQ(settings->zoom, 16.0f);
    EXPECT_EQ(settings->startPage, 0);
    EXPECT_EQ(settings->zoomToFit, 0u);
    ViewSettings beyond;
    beyond.startPage = 50;
    // Pages count from 0, so the last of ten is 9; a document without pages gives 0 and not -1.
    EXPECT_EQ(beyond.startPageWithin(10), 9) << "past the end: the last page";
    EXPECT_EQ(beyond.startPageWithin(0), 0);
}

TEST(ViewSettings, CapturedStateIsRestoredToTheViewModels)
{
    PageLayout layout(60);
    layout.setViewState(qint32(ViewState::facing));
    layout.setFacingPageOne(false);
    layout.setStartingPageInView(41);
    ZoomModel zoom;
    // The layout and the zoom model each hold a view state of their own, so both have to be
    // switched.
    zoom.setViewState(ViewState::facing);
    zoom.zoomToWidth({1600, 900}, {612, 792});
    const ViewSettings captured = ViewSettings::capture(layout, zoom);
    // The flag is stored the other way round: facingPageOne false becomes facingCover 1.
    EXPECT_EQ(captured.facingCover, 1);

    PageLayout restoredLayout(60);
    ZoomModel restoredZoom;
    captured.applyTo(restoredLayout, restoredZoom);
    EXPECT_EQ(restoredLayout.viewState(), ViewState::facing);
    EXPECT_FALSE(restoredLayout.facingPageOne());
    EXPECT_EQ(restoredLayout.startingPageInView(), 41);
    EXPECT_EQ(restoredZoom.viewState(), ViewState::facing);
    EXPECT_EQ(restoredZoom.zoom(), zoom.zoom());
    // Zooming by hand ends fitting, so restoring the zoom value must not cost the fit mode.
    EXPECT_EQ(restoredZoom.zoomToFit(), ZoomModel::Fit::width);
}
