// Inserting a form file into another as the page view does: every page of B, whose 20 fields
// a page all clash with A's names, inserted after A's first page with the fields renamed, then
// saved. Target: at most 1.5 times `qpdf --empty --pages A B --` joining the same files.
//
// Usage: insertion-bench [PAGES]   (500 when not given)

#include "BenchPdf.h"

#include "model/commands/PageInsertion.h"
#include "model/document/DocumentAlert.h"
#include "model/document/OpenPipeline.h"
#include "model/document/RZPDFDocument.h"
#include "model/page/RZPDFPage.h"

#include <QBPDFKit/document/QBPDFDocument.h>

#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>

namespace {

constexpr int kFieldsPerPage = 20;

// `count` Letter pages of 20 text fields each, named Text0 … the same in every file.
QByteArray formPages(int count)
{
    // Objects 1 and 2, the catalog and the page tree, are held as empty places because their lists
    // of fields and pages are known only after the loop.
    QList<QByteArray> bodies{{}, {}};
    QByteArray kids;
    QByteArray fields;
    for (int index = 0; index < count; ++index) {
        // An object's number is its index in bodies plus one, so this is the number the page will
        // get when appended. The first page is object 3 with fields 4 to 23, and the second is
        // object 24.
        const int page = int(bodies.size()) + 1;
        QByteArray annots;
        // Holds the page's place so that its fields are numbered after it and can already name it
        // in /P; the body is filled in once annots is complete.
        bodies.append(QByteArray());
        for (int field = 0; field < kFieldsPerPage; ++field) {
            // Has to be taken before the append below, while size() + 1 is still the number of the
            // field about to be added.
            const QByteArray number = QByteArray::number(bodies.size() + 1);
            // The last of the 20 fields runs from 40 + 19 * 36 = 724 to 748, still inside the 792
            // high page.
            const int y = 40 + field * 36;
            // Names run on through the pages, so the second page has Text20 to Text39: unique
            // within one file, but repeated in the other.
            bodies.append("<< /Type /Annot /Subtype /Widget /FT /Tx /T (Text" + QByteArray::number(index * kFieldsPerPage + field)
                          + ") /Rect [72 " + QByteArray::number(y) + " 300 " + QByteArray::number(y + 24) + "] /P "
                          + QByteArray::number(page) + " 0 R >>");
            annots += number + " 0 R ";
            fields += number + " 0 R ";
        }
        bodies[page - 1] = "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Annots [" + annots + "] >>";
        kids += QByteArray::number(page) + " 0 R ";
    }
    bodies[0] = "<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [" + fields + "] >> >>";
    bodies[1] = "<< /Type /Pages /Kids [" + kids + "] /Count " + QByteArray::number(count) + " >>";
    return pdfOf(bodies);
}

double milliseconds(const QElapsedTimer &timer)
{
    return double(timer.nsecsElapsed()) / 1e6;
}

// Gives null both when the file cannot be read and when the pipeline does not open it, so the
// caller has one check for both.
std::shared_ptr<RZPDFDocument> opened(const QString &path)
{
    auto document = RZPDFDocument::create();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || !OpenPipeline(document).readFromData(file.readAll(), DocumentType::pdf).opened)
        return nullptr;
    return document;
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication application(argc, argv);
    const int count = argc > 1 ? std::max(1, atoi(argv[1])) : 500;
    QTemporaryDir folder;
    const QString a = folder.filePath(QStringLiteral("a.pdf"));
    const QString b = folder.filePath(QStringLiteral("b.pdf"));
    const QByteArray pdf = formPages(count);
    // Both files get the same bytes, which is what makes every field name clash.
    for (const QString &path : {a, b}) {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(pdf) != pdf.size())
            return 1;
    }
    QElapsedTimer timer;
    timer.start();
    const auto target = opened(a);
    const auto source = QBPDFDocument::initWithURL(b);
    if (!target || !source) {
        std::fprintf(stderr, "the files did not open\n");
        return 1;
    }
    PageInsertion::Pages pages;
    for (const auto &pdfPage : source->pages())
        pages.append(RZPDFPage::pageWith(pdfPage, nullptr));
    // The timer runs on from opening to saving, and each stage is found by subtracting the earlier
    // ones. Wrapping the source's pages counts as opening.
    const double opening = milliseconds(timer);
    const auto outcome = PageInsertion::insertPages(*target, pages, 0, false);
    target->addExtraDocument(source);
    const double inserting = milliseconds(timer) - opening;
    DocumentAlert alert;
    // The save is tried only if the insertion gave a result, so saved is false when either step
    // fails.
    const bool saved = outcome && target->writeSafelyToURL(folder.filePath(QStringLiteral("out.pdf")), SaveOperation::saveTo,
                                                           SavePlan(), &alert);
    const double ours = milliseconds(timer);

    // The peer's time includes starting the process, reading both files and writing the result, to
    // set against our time from opening to saving.
    timer.restart();
    QProcess qpdf;
    qpdf.start(QStringLiteral("qpdf"), {QStringLiteral("--empty"), QStringLiteral("--pages"), a, b, QStringLiteral("--"),
                                        folder.filePath(QStringLiteral("peer.pdf"))});
    // Waits up to two minutes instead of Qt's default 30 seconds. A qpdf that cannot start, runs
    // out of time or exits with an error leaves peerRan false, and the ratio is then printed as
    // -1.
    const bool peerRan = qpdf.waitForFinished(120'000) && qpdf.exitCode() == 0;
    const double peer = milliseconds(timer);
    std::printf("opening %.1f ms, inserting and renaming %.1f ms, saving %.1f ms\n", opening, inserting,
                ours - opening - inserting);
    std::printf("%d + %d pages of %d clashing fields: open, insert, rename and save %.1f ms; qpdf --empty --pages "
                "%.1f ms; ratio %.2f (<= 1.5)%s\n",
                count, count, kFieldsPerPage, ours, peer, peerRan ? ours / peer : -1.0,
                saved ? "" : " — the insertion or the save failed");
    // Success needs our save, a finished qpdf and the target together: with qpdf at 400 ms, ours
    // may take up to 600 ms. Without qpdf the status is 1.
    return saved && peerRan && ours <= 1.5 * peer ? 0 : 1;
}
