/*
 * Runs the real program in a virtual X display and checks from screenshots how the mouse and
 * keyboard act on a picture in a page. The test builds a one-page PDF with a red image, writes the
 * shell script and a settings file beside it, and runs them as separate processes. The script
 * reports back through standard output, one line per measurement, and the lines are parsed into
 * boxes and compared. The order of those lines is the contract between script and test.
 */
#include "model/ModelFixtures.h"
#include "support/PdfBuilder.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Runs under a virtual display: opens the file in the program, prints the red area's box
// ("W H X Y" in screen pixels), drags from its middle by (60, 30), prints the box, presses
// Ctrl+Z, prints the box again.
const char *const kDragScript = R"sh(
"$1" "$2" >/dev/null 2>&1 &
program=$!
for i in $(seq 1 100); do xdotool search --name "$(basename "$2")" >/dev/null 2>&1 && break; sleep 0.2; done
sleep 2
# Under load the page may still be drawing: measure until the picture shows and two shots
# a moment apart agree.
measure() { import -window root "$1/shot.png"; convert "$1/shot.png" -fuzz 10% -fill black +opaque "rgb(255,0,0)" -trim -format "%w %h %X %Y" info:; }
red() {
  last=$(measure "$3")
  for i in $(seq 1 40); do sleep 0.25; now=$(measure "$3"); [ "$now" = "$last" ] && [ "${now%% *}" -gt 50 ] 2>/dev/null && break; last=$now; done
  echo "$now"
}
red "$@"
set -- "$@" $(convert "$3/shot.png" -fuzz 10% -fill black +opaque "rgb(255,0,0)" -trim -format "%X %Y %w %h" info:)
x=$(( ${4#+} + $6 / 2 )); y=$(( ${5#+} + $7 / 2 ))
drag() {
  xdotool mousemove $x $y mousedown 1; sleep 0.3
  for s in 10 20 30 40 50 60; do xdotool mousemove $((x + s)) $((y + s / 2)); sleep 0.1; done
  xdotool mouseup 1; sleep 2
}
drag
red "$@"
xdotool key ctrl+1; sleep 0.5
drag
red "$@"
xdotool key ctrl+z; sleep 2
red "$@"
kill $program
)sh";

bool haveTools()
{
    // import and convert are ImageMagick's commands; findExecutable gives an empty string for a
    // program that is not on PATH.
    for (const QString &tool : {u"xvfb-run"_s, u"xdotool"_s, u"import"_s, u"convert"_s})
        if (QStandardPaths::findExecutable(tool).isEmpty())
            return false;
    return true;
}

// The red area in screen pixels, y growing downward; all zeros stands for a line that could not be
// read.
struct Box
{
    int width = 0;
    int height = 0;
    int x = 0;
    int y = 0;
};

Box boxFrom(const QString &line)
{
    const QStringList parts = line.split(u' ', Qt::SkipEmptyParts);
    if (parts.size() != 4)
        return {};
    // toInt accepts the sign that convert puts before offsets, so "144 72 +300 +200" gives 144,
    // 72, 300, 200; a part that is no number becomes 0.
    return {parts[0].toInt(), parts[1].toInt(), parts[2].toInt(), parts[3].toInt()};
}

} // namespace

TEST(PageViewOnScreen, OnlyTheObjectToolsDragMovesTheRedPictureAndCtrlZPutsItBack)
{
    if (!haveTools())
        GTEST_SKIP() << "needs xvfb-run, xdotool and ImageMagick";
    QTemporaryDir folder;
    QImage red(60, 30, QImage::Format_RGB32);
    red.fill(Qt::red);
    ASSERT_TRUE(red.save(folder.filePath(u"red.png"_s)));
    QFile blank(folder.filePath(u"blank.pdf"_s));
    ASSERT_TRUE(blank.open(QIODevice::WriteOnly));
    blank.write(PdfBuilder::withPages({{612, 792, ""}}).build());
    // Closing flushes the buffered bytes, which the separate process started next has to find in
    // the file.
    blank.close();
    const QString pdf = folder.filePath(u"picture.pdf"_s);
    // The size keeps the image's 2:1 shape: 60 by 30 pixels become 144 by 72.
    const ToolRun added = folvexdoc({u"add-image"_s, blank.fileName(), u"-o"_s, pdf, u"--page"_s, u"1"_s, u"--image"_s,
                                     folder.filePath(u"red.png"_s), u"--at"_s, u"100"_s, u"500"_s, u"--size"_s, u"144"_s,
                                     u"72"_s});
    ASSERT_EQ(added.status, 0) << qPrintable(added.err);
    QFile script(folder.filePath(u"drag.sh"_s));
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write(kDragScript);
    script.close();

    // The welcome window would open over the page, and the thumbnails would show the picture
    // again beside it.
    ASSERT_TRUE(QDir(folder.path()).mkpath(u"Folvex"_s));
    QFile settings(folder.filePath(u"Folvex/Folvex.conf"_s));
    ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
    settings.write("[General]\nwelcomeVisible12=FALSE\ndefaultSidebarMode=-1\n");
    settings.close();
    QProcess run;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"XDG_CONFIG_HOME"_s, folder.path());
    // xdotool and import work on the X server, so the program must open its window there even when
    // the session running the test uses another platform.
    environment.insert(u"QT_QPA_PLATFORM"_s, u"xcb"_s);
    run.setProcessEnvironment(environment);
    run.start(u"xvfb-run"_s, {u"-a"_s, u"-s"_s, u"-screen 0 1280x1024x24"_s, u"sh"_s, script.fileName(),
                              QStringLiteral(FOLVEX_EXECUTABLE), pdf, folder.path()});
    // The script's own sleeps reach about 70 seconds at worst: 22 for the window, 10 for each of
    // four measurements and 8 around the drags and keys.
    ASSERT_TRUE(run.waitForFinished(120'000));
    const QStringList lines = QString::fromUtf8(run.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    // In order: at the start, after the drag with the starting tool, after Ctrl+1 and a second
    // drag, after Ctrl+Z. A measurement that printed nothing is dropped by the split and shows up
    // here as a missing line.
    ASSERT_EQ(lines.size(), 4) << qPrintable(lines.join(u" | ")) << qPrintable(run.readAllStandardError());
    const Box before = boxFrom(lines[0]);
    const Box underTextTool = boxFrom(lines[1]);
    const Box moved = boxFrom(lines[2]);
    const Box back = boxFrom(lines[3]);
    // Without this, boxes of zeros would agree with each other and pass the checks for an unmoved
    // picture.
    ASSERT_GT(before.width, 50);
    // The text tool's drag selects text and leaves the picture; the object tool's moves it.
    EXPECT_NEAR(underTextTool.x, before.x, 2);
    EXPECT_NEAR(underTextTool.y, before.y, 2);
    // The selection outline may cover the picture's edge by a pixel.
    EXPECT_NEAR(moved.x - before.x, 60, 3);
    // The drag's last step is s = 60, which puts the pointer 60 right and 60 / 2 = 30 down.
    EXPECT_NEAR(moved.y - before.y, 30, 3);
    EXPECT_NEAR(back.x, before.x, 2);
    EXPECT_NEAR(back.y, before.y, 2);
}
