/*
 * Checks the arithmetic of ZoomModel: limits of 0.15 and 16, steps by a factor of 1.1, a separate
 * zoom for each view state, and fitting a page or rectangle into the window's content. Fitted
 * zooms are mostly tested by what they must satisfy, with fits() restating the condition apart
 * from the model. Fitting moves in whole steps from the current zoom, so the result depends on
 * where it starts.
 */
#include "model/view/ZoomModel.h"

#include <gtest/gtest.h>

namespace {

// Whether the page fits the content at the zoom (only its width with `widthOnly`).
bool fits(QSizeF page, QSizeF content, double zoom, bool widthOnly)
{
    return page.width() * zoom <= content.width() && (widthOnly || page.height() * zoom <= content.height());
}

} // namespace

TEST(ZoomModel, LimitsAndSteps)
{
    struct Case
    {
        float start;
        // A plain function pointer is enough, as the lambdas below capture nothing.
        void (*command)(ZoomModel &);
        float zoom;
        bool inOK;
        bool outOK;
    };
    const auto none = [](ZoomModel &) {};
    const auto in = [](ZoomModel &zoom) { zoom.zoomIn(); };
    const auto out = [](ZoomModel &zoom) { zoom.zoomOut(); };
    // Steps that pass a limit stop on it: 15.5 × 1.1 = 17.05 becomes 16, and 0.16 / 1.1 ≈ 0.145
    // becomes 0.15. The last case keeps its 15.99 but already counts as being at the limit, so
    // zooming in is off.
    const Case cases[] = {
        {20, none, 16, false, true},
        {0.1f, none, 0.15f, true, false},
        {16, none, 16, false, true},
        {0.15f, none, 0.15f, true, false},
        {15.5f, in, 16, false, true},
        {1, in, 1.1f, true, true},
        {1, out, float(1 / 1.1), true, true},
        {0.16f, out, 0.15f, true, false},
        {15.99f, none, 15.99f, false, true}, // within the tolerance of the limit
    };
    for (const Case &each : cases) {
        SCOPED_TRACE(each.start);
        ZoomModel zoom;
        zoom.setZoom(each.start);
        each.command(zoom);
        EXPECT_FLOAT_EQ(zoom.zoom(), each.zoom);
        EXPECT_EQ(zoom.isZoomInOK(), each.inOK);
        EXPECT_EQ(zoom.isZoomOutOK(), each.outOK);
    }
}

TEST(ZoomModel, EachViewStateKeepsItsZoomAndManualZoomEndsFitting)
{
    ZoomModel zoom;
    zoom.setZoom(2);
    zoom.setViewState(ViewState::facing);
    // The 2 belongs to the view state left behind; the facing view starts at 1, and going back to
    // single below brings the 2 back.
    EXPECT_EQ(zoom.zoom(), 1.0f);
    zoom.zoomToWidth({1000, 500}, {612, 792});
    EXPECT_EQ(zoom.zoomToFit(), ZoomModel::Fit::width);
    zoom.setViewState(ViewState::single);
    EXPECT_EQ(zoom.zoom(), 2.0f);
    zoom.setViewingScale(1.5f);
    EXPECT_DOUBLE_EQ(zoom.currentViewingScale(), 3.0);
    zoom.zoomTo150Percent();
    EXPECT_EQ(zoom.zoomToFit(), ZoomModel::Fit::none);
    zoom.magnify(1);
    // The amount is added growth and not a factor: 1.5 × (1 + 1) = 3.
    EXPECT_EQ(zoom.zoom(), 3.0f);
    zoom.setZoom(std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(zoom.zoom(), 3.0f) << "not a number is ignored";
    // The frame counts screen units, a view unit is zoom × viewing scale (1.5) of them.
    zoom.zoomToRect({0, 0, 200, 100}, {800, 600});
    // The widths give 800 / 200 = 4 and the heights 600 / 100 = 6; the smaller ratio is the one at
    // which both sides fit.
    EXPECT_FLOAT_EQ(zoom.zoom(), 4.0f / 1.5f) << "wider than tall: the widths decide";
    zoom.zoomToRect({0, 0, 100, 90}, {800, 600});
    // Here the heights give 600 / 90 ≈ 6.67, less than the 800 / 100 = 8 of the widths.
    EXPECT_FLOAT_EQ(zoom.zoom(), 600.0f / 90 / 1.5f) << "nearly square: the heights decide, so that all of it fits";
}

TEST(ZoomModel, FitStepsBy1Point1UntilOneMoreStepWouldNotFit)
{
    struct Case
    {
        const char *name;
        float start;
        QSizeF content;
        QSizeF page;
        bool widthOnly;
    };
    const Case cases[] = {
        {"fits already: grows", 1, {1600, 1200}, {612, 792}, false},
        {"too big: shrinks", 4, {800, 600}, {612, 792}, false},
        {"width ignores the height", 1, {1600, 300}, {612, 792}, true},
        {"landscape page", 0.5f, {1024, 768}, {842, 595}, false},
    };
    for (const Case &each : cases) {
        SCOPED_TRACE(each.name);
        ZoomModel zoom;
        zoom.setZoom(each.start);
        if (each.widthOnly)
            zoom.zoomToWidth(each.content, each.page);
        else
            zoom.zoomToFit(each.content, each.page);
        const double fitted = zoom.zoom();
        EXPECT_TRUE(fits(each.page, each.content, fitted, each.widthOnly)) << fitted;
        // Together with the check above this pins the zoom to one step. In the first case the
        // height allows 1200 / 792 ≈ 1.515, so four steps from 1 (1.4641) fit and a fifth (about
        // 1.61) does not.
        EXPECT_FALSE(fits(each.page, each.content, fitted * ZoomModel::kZoomStep, each.widthOnly)) << fitted;
        // The logarithm to base 1.1 gives the number of steps, negative when shrinking. The
        // tolerance allows for the zoom being a float.
        const double steps = std::log(fitted / each.start) / std::log(ZoomModel::kZoomStep);
        EXPECT_NEAR(steps, std::round(steps), 1e-3) << "whole steps from the starting zoom";
        EXPECT_EQ(zoom.zoomToFit(), each.widthOnly ? ZoomModel::Fit::width : ZoomModel::Fit::page);
    }
}

TEST(ZoomModel, FitEndsForPagesWithoutAreaAndKeepsTheLimits)
{
    ZoomModel zoom;
    // A page without area fits at any zoom, so only the upper limit can end the growing; the huge
    // page below fits at none and ends at the lower one.
    zoom.zoomToFit({800, 600}, {0, 0});
    EXPECT_EQ(zoom.zoom(), ZoomModel::kMaximumZoom);
    zoom.zoomToFit({800, 600}, {1e9, 1e9});
    EXPECT_EQ(zoom.zoom(), ZoomModel::kMinimumZoom);
    zoom.zoomToFit({0, -5}, {612, 792});
    EXPECT_EQ(zoom.zoom(), ZoomModel::kMinimumZoom) << "content below one unit counts as one";
}

TEST(ZoomModel, FitMeasuresThePairWithItsGapInTheFacingView)
{
    PageLayout layout(3);
    layout.setPageSize(0, {600, 800});
    layout.setPageSize(1, {400, 600});
    layout.setStartingPageInView(1);
    EXPECT_EQ(ZoomModel::fitPageSize(layout), QSizeF(400, 600));
    layout.setViewState(qint32(ViewState::facing));
    // The widths add up with a gap of 6 between them, 600 + 6 + 400 = 1006, and the taller page
    // gives the height. In the single view above, only the page in view counts.
    EXPECT_EQ(ZoomModel::fitPageSize(layout), QSizeF(1006, 800));
    // A layout without pages still yields a usable size, 612 by 792.
    EXPECT_EQ(ZoomModel::fitPageSize(PageLayout()), QSizeF(612, 792));
}
