#include "model/ModelFixtures.h"
#include "model/commands/PageGridLayout.h"
#include "support/PdfBuilder.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Under a virtual display: opens the file, takes pictures of the screen until the test has
// one it can use, waits for the moves to make (a script the test writes), makes them, saves
// with Ctrl+S and quits once the file has changed. It waits on files, not on fixed times, so
// a busy machine only makes it slower.
const char *const kScript = R"sh(
"$1" "$2" >/dev/null 2>&1 &
program=$!
for i in $(seq 1 100); do xdotool search --name "$(basename "$2")" >/dev/null 2>&1 && break; sleep 0.2; done
sleep 1
while :; do
    import -window root "$3/shot.png"
    touch "$3/shot-ready"
    for i in $(seq 1 300); do { [ -e "$3/moves.sh" ] || [ -e "$3/shot-again" ]; } && break; sleep 0.2; done
    [ -e "$3/shot-again" ] || break
    rm -f "$3/shot-again"
done
before=$(stat -c %y "$2")
sh "$3/moves.sh"
sleep 1
xdotool key ctrl+s
for i in $(seq 1 300); do [ "$(stat -c %y "$2")" != "$before" ] && break; sleep 0.2; done
sleep 1
kill $program
)sh";

// Ten Letter pages "P0" … "P9"; the first is painted red so that its thumbnail can be found.
QByteArray tenPages()
{
    std::vector<PdfBuilder::Page> pages;
    for (int index = 0; index < 10; ++index) {
        const QByteArray fill = index == 0 ? "1 0 0 rg 0 0 612 792 re f 0 0 0 rg " : "";
        pages.push_back({612, 792, fill + "BT /F1 24 Tf 72 700 Td (P" + QByteArray::number(index) + ") Tj ET"});
    }
    return PdfBuilder::withPages(pages).build();
}

// The box of the red pixels left of `limit`.
QRect redBox(const QImage &shot, int limit)
{
    QRect box;
    for (int y = 0; y < shot.height(); ++y) {
        for (int x = 0; x < std::min(limit, shot.width()); ++x) {
            const QColor pixel = shot.pixelColor(x, y);
            if (pixel.red() > 200 && pixel.green() < 80 && pixel.blue() < 80)
                box |= QRect(x, y, 1, 1);
        }
    }
    return box;
}

} // namespace

TEST(ThumbDragOnScreen, DraggingPagesTwoAndThreeAfterPageSevenMovesThem)
{
    for (const QString &tool : {u"xvfb-run"_s, u"xdotool"_s, u"import"_s, u"pdftotext"_s})
        if (QStandardPaths::findExecutable(tool).isEmpty())
            GTEST_SKIP() << "needs xvfb-run, xdotool, import and pdftotext";
    QTemporaryDir folder;
    const QString pdf = ModelFixtures::writeFile(folder, u"ten.pdf"_s, tenPages());
    const QString script = ModelFixtures::writeFile(folder, u"drag.sh"_s, kScript);
    // The grid small enough for ten pages, and no welcome window over it.
    constexpr double zoom = 0.4;
    ASSERT_TRUE(QDir(folder.path()).mkpath(u"Folvex"_s));
    ModelFixtures::writeFile(folder, u"Folvex/Folvex.conf"_s,
                             "[General]\nwelcomeVisible12=FALSE\ndefaultSidebarMode=0\ndefaultThumbsZoom=0.4\n");

    QProcess run;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"XDG_CONFIG_HOME"_s, folder.path());
    environment.insert(u"QT_QPA_PLATFORM"_s, u"xcb"_s);
    run.setProcessEnvironment(environment);
    run.start(u"xvfb-run"_s, {u"-a"_s, u"-s"_s, u"-screen 0 1280x1024x24"_s, u"sh"_s, script,
                              QStringLiteral(FOLVEX_EXECUTABLE), pdf, folder.path()});
    // The first thumbnail, in the sidebar at the left, once it is drawn; the others lie where
    // the grid puts them.
    QRect first;
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < 90'000) {
        if (!QFile::exists(folder.filePath(u"shot-ready"_s))) {
            QThread::msleep(100);
            continue;
        }
        first = redBox(QImage(folder.filePath(u"shot.png"_s)), 150);
        if (first.width() > 20)
            break;
        QFile::remove(folder.filePath(u"shot-ready"_s));
        ModelFixtures::writeFile(folder, u"shot-again"_s, "");
    }
    ASSERT_GT(first.width(), 20) << "the first page's thumbnail is on screen";
    PageGridLayout layout;
    layout.setPageSizes(QList<QSizeF>(10, QSizeF(612, 792)));
    layout.setZoom(zoom);
    layout.format(140, PageGridLayout::Facing::none);
    const QPointF origin = QPointF(first.topLeft()) - layout.rectForPage(0).topLeft();
    const auto at = [&](const QPointF &grid) {
        const QPoint point = (grid + origin).toPoint();
        return u"%1 %2"_s.arg(point.x()).arg(point.y());
    };
    const QRectF seven = layout.rectForPage(7);
    QString moves = u"xdotool mousemove %1 click 1\nsleep 0.5\n"
                    "xdotool keydown shift mousemove %2 click 1 keyup shift\nsleep 0.5\n"
                    "xdotool mousemove %1 mousedown 1\n"_s.arg(at(layout.rectForPage(2).center()),
                                                              at(layout.rectForPage(3).center()));
    for (int step = 1; step <= 10; ++step) {
        const QPointF from = layout.rectForPage(2).center();
        const QPointF to(seven.right() + 6, seven.center().y());
        moves += u"xdotool mousemove %1\nsleep 0.1\n"_s.arg(at(from + (to - from) * step / 10.0));
    }
    moves += u"sleep 0.3\nxdotool mouseup 1\nsleep 1\n"_s;
    ModelFixtures::writeFile(folder, u"moves.sh.part"_s, moves.toUtf8());
    ASSERT_TRUE(QFile::rename(folder.filePath(u"moves.sh.part"_s), folder.filePath(u"moves.sh"_s)));
    ASSERT_TRUE(run.waitForFinished(180'000));

    QStringList texts;
    for (int page = 1; page <= 10; ++page) {
        const ToolRun text = runProgram(u"pdftotext"_s, {u"-f"_s, QString::number(page), u"-l"_s, QString::number(page),
                                                          pdf, u"-"_s});
        texts.append(text.out.trimmed());
    }
    EXPECT_EQ(texts, (QStringList{u"P0"_s, u"P1"_s, u"P4"_s, u"P5"_s, u"P6"_s, u"P7"_s, u"P2"_s, u"P3"_s, u"P8"_s,
                                  u"P9"_s}));
}
