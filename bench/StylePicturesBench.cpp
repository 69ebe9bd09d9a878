// The stroke style pop-up's pictures and a gradient fill, offscreen.
// 1. The 26 pictures of the style menu (six dashes, ten line ends at each end) drawn cold, then
//    served from the cache, against drawing them with the cache off.
// 2. A 16-stop axial gradient over 1,000 × 1,000 pixels against Qt's own two-stop
//    QLinearGradient fill of the same image.
//
// Usage: style-pictures-bench [--rounds N] (20 by default).
// Exit status 1 when the cold menu takes more than 10 ms, a cached picture more than 0.05 ms,
// or the gradient more than 1.5 times Qt's.

#include "model/style/ColorRamp.h"
#include "model/style/FillStyle.h"
#include "model/style/LineEnds.h"
#include "model/style/LinePreview.h"
#include "ui/style/StylePictureCache.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

struct Item
{
    int start, style, end;
    bool showNone;
};

std::vector<Item> menuItems()
{
    std::vector<Item> items;
    for (int style = 0; style <= 5; ++style)
        items.push_back({0, style, 0, true});
    for (int index = 0; index < LineEnds::names().size(); ++index) {
        items.push_back({index, 1, 0, false});
        items.push_back({0, 1, index, false});
    }
    return items;
}

// Milliseconds to draw every item once.
double drawMenu(const std::vector<Item> &items)
{
    QElapsedTimer timer;
    timer.start();
    for (const Item &item : items)
        StylePictureCache::lines().picture(LinePreview::key(item.start, item.style, item.end), LinePreview::lineSize, 2,
                                           Qt::black, [&](QPainter &painter, const QColor &ink, const QColor &noneInk) {
                                               LinePreview::paintLine(painter, item.start, item.style, item.end,
                                                                      item.showNone, ink, noneInk);
                                           });
    return timer.nsecsElapsed() / 1e6;
}

double median(std::vector<double> times)
{
    std::nth_element(times.begin(), times.begin() + long(times.size() / 2), times.end());
    return times.at(times.size() / 2);
}

double timeFill(QImage &image, const std::function<void(QPainter &)> &fill, int rounds)
{
    std::vector<double> times;
    for (int round = 0; round < rounds; ++round) {
        QPainter painter(&image);
        QElapsedTimer timer;
        timer.start();
        fill(painter);
        painter.end();
        times.push_back(timer.nsecsElapsed() / 1e6);
    }
    return median(times);
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    const QStringList arguments = application.arguments();
    const qsizetype at = arguments.indexOf(u"--rounds"_s);
    const int rounds = at > 0 && at + 1 < arguments.size() ? std::max(1, arguments.at(at + 1).toInt()) : 20;

    const std::vector<Item> items = menuItems();
    const double cold = drawMenu(items);
    std::vector<double> cached;
    std::vector<double> uncached;
    for (int round = 0; round < rounds; ++round)
        cached.push_back(drawMenu(items) / double(items.size()));
    StylePictureCache::lines().setEnabled(false);
    for (int round = 0; round < rounds; ++round)
        uncached.push_back(drawMenu(items));
    StylePictureCache::lines().setEnabled(true);
    const double perCached = median(cached);
    std::printf("style menu: %zu pictures cold %.3f ms (limit 10), %.4f ms each cached (limit 0.05), %.3f ms a "
                "menu with the cache off\n",
                items.size(), cold, perCached, median(uncached));

    ColorRamp ramp;
    for (int stop = 0; stop < ColorRamp::maxColors; ++stop)
        ramp.addColor(QBPDFColor::colorWithHue(stop / 16.0, 1, 1), float(stop) / (ColorRamp::maxColors - 1));
    const FillStyle fill = FillStyle::axial(ramp, {0, 0.5}, {1, 0.5});
    QImage image(1000, 1000, QImage::Format_ARGB32_Premultiplied);
    const QRectF rect(0, 0, 1000, 1000);
    QPainterPath path;
    path.addRect(rect);
    const double ours = timeFill(image, [&](QPainter &painter) { fill.fillPath(painter, path, rect, 0); }, rounds);
    const double qt = timeFill(image, [&](QPainter &painter) {
        QLinearGradient gradient(0, 500, 1000, 500);
        gradient.setColorAt(0, Qt::red);
        gradient.setColorAt(1, Qt::blue);
        painter.fillPath(path, gradient);
    }, rounds);
    const double ratio = ours / qt;
    std::printf("16-stop gradient 1000x1000: %.3f ms, Qt two-stop %.3f ms, ratio %.2f (limit 1.5)\n", ours, qt, ratio);
    return cold > 10 || perCached > 0.05 || ratio > 1.5 ? 1 : 0;
}
