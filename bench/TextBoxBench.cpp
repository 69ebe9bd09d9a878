// Text boxes against peers, in one run:
//  1. A key press in a box of 2,000 characters, refit included, against QTextEdit handling the
//     same key on the same text. Target: at most 1.5 times QTextEdit, and inside a 16 ms frame.
//  2. Rendering the box again after the edit is committed, against pdftoppm drawing the
//     resulting one-page PDF at 72 dpi. Target: at most 2 times pdftoppm.
//
// Usage: text-box-bench [CHARACTERS]   (2000 when not given)

#include "model/imprints/text/RZPDFTextImprint.h"
#include "model/imprints/text/TextEditSession.h"
#include "ui/text/RZTextView.h"

#include "ToolTiming.h"

#include <QBPDFKit/page/QBPDFImprint.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>

#include <algorithm>
#include <cstdio>

namespace {

constexpr int kKeys = 200;

QString sampleText(int characters)
{
    const QString words = QStringLiteral("Folvex places text boxes on pages and keeps them editable. ");
    QString text;
    while (text.size() < characters)
        text += words;
    return text.left(characters);
}

// Milliseconds per key of `kKeys` presses of "a" sent to `widget`.
double msPerKey(QWidget &widget)
{
    QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < kKeys; ++i) {
        QCoreApplication::sendEvent(&widget, &press);
        QCoreApplication::processEvents();
    }
    return timer.nsecsElapsed() / 1e6 / kKeys;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    const int characters = argc > 1 ? std::max(1, atoi(argv[1])) : 2000;
    const QString text = sampleText(characters);

    QTextEdit peer;
    peer.resize(300, 600);
    peer.setPlainText(text);
    peer.moveCursor(QTextCursor::End);
    peer.show();
    const double peerMs = msPerKey(peer);

    auto document = RZPDFTextImprint::newTextStorage();
    QTextCursor(document.get()).insertText(text);
    auto box = RZPDFTextImprint::imprintWithTextStorage(std::move(document), nullptr);
    box->setBeingInitialized(true);
    box->geometry().setControlPoints(RZControlPoints({{0, 0}, {0, 600}, {300, 600}, {300, 0}}));
    box->setWrap(true);
    box->setBeingInitialized(false);
    TextEditSession session(box);
    session.setSelection(characters, characters);
    RZTextView view(&session);
    view.resize(300, 600);
    view.show();
    const double oursMs = msPerKey(view);
    std::printf("key press in %d characters: ours %.3f ms, QTextEdit %.3f ms, ratio %.2f (target <= 1.5, <= 16 ms)\n",
                characters, oursMs, peerMs, oursMs / peerMs);

    QElapsedTimer timer;
    timer.start();
    session.commit();
    const double renderMs = timer.nsecsElapsed() / 1e6;
    QTemporaryDir folder;
    const QString pdf = folder.filePath(QStringLiteral("box.pdf"));
    QFile out(pdf);
    if (!out.open(QIODevice::WriteOnly) || out.write(box->content().imageData()) <= 0)
        return 1;
    out.close();
    const double drawMs = bestToolRun(QStringLiteral("pdftoppm"),
                                      {QStringLiteral("-r"), QStringLiteral("72"), QStringLiteral("-png"), pdf,
                                       folder.filePath(QStringLiteral("box"))},
                                      3);
    std::printf("re-render after commit: ours %.3f ms, pdftoppm -r 72 %.3f ms, ratio %.2f (target <= 2)\n", renderMs,
                drawMs, drawMs > 0 ? renderMs / drawMs : -1.0);
    return 0;
}
