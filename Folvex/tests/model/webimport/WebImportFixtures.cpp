/*
 * Builds the PDFs and the fake loader that the web import tests run on. printedPage writes a
 * document object by object, with its links as annotations. FakePageLoader only records a load and
 * keeps its callback; finishOne later answers it with such a page, or with null for a failure.
 * Since the callback may start further loads, finishAll goes on until none is running.
 */
#include "WebImportFixtures.h"

#include "support/PdfBuilder.h"

#include <QBPDFKit/document/QBPDFDocument.h>

std::shared_ptr<QBPDFDocument> printedPage(const QByteArray &title, int pageCount, const std::vector<PrintedLink> &links)
{
    PdfBuilder pdf;
    pdf.set(1, "<< /Type /Catalog /Pages 2 0 R >>");
    pdf.set(3, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
    // Object numbers are fixed in advance so that links can name pages not written yet. Pages get
    // even numbers from 4 and their contents the odd ones after them: with two pages, 4 and 6 are
    // pages, 5 and 7 contents, and annotations begin at 8.
    const auto pageNumber = [](int index) { return QByteArray::number(4 + 2 * index); };
    std::vector<QByteArray> annotations(static_cast<size_t>(pageCount));
    quint32 next = quint32(4 + 2 * pageCount);
    for (const PrintedLink &link : links) {
        // An address takes precedence. Without one, toPage must name a page of this document; its
        // default of -1 would give object 2, which is the page tree. 792 is the top of the page.
        const QByteArray target = link.uri.isEmpty() ? "/Dest [" + pageNumber(link.toPage) + " 0 R /XYZ 0 792 null]"
                                                     : "/A << /S /URI /URI (" + link.uri + ") >>";
        pdf.set(next, "<< /Type /Annot /Subtype /Link /Rect [72 72 200 90] /Border [0 0 0] " + target + " >>");
        // The number just used for the annotation is noted on its page and only then moved on.
        // onPage must be below pageCount.
        annotations[size_t(link.onPage)] += ' ' + QByteArray::number(next++) + " 0 R";
    }
    QByteArray kids;
    for (int index = 0; index < pageCount; ++index) {
        pdf.set(quint32(4 + 2 * index), "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents "
                                            + QByteArray::number(5 + 2 * index)
                                            + " 0 R /Resources << /Font << /F1 3 0 R >> >> /Annots ["
                                            + annotations[size_t(index)] + "] >>");
        pdf.setStream(quint32(5 + 2 * index), {}, "BT /F1 24 Tf 72 600 Td (" + title + ' ' + QByteArray::number(index + 1) + ") Tj ET");
        kids += pageNumber(index) + " 0 R ";
    }
    pdf.set(2, "<< /Type /Pages /Kids [" + kids + "] /Count " + QByteArray::number(pageCount) + " >>");
    // After the loop next is the first number free, so the information dictionary follows the last
    // annotation.
    pdf.set(next, "<< /Title (" + title + ") /Producer (Folvex) >>");
    pdf.setTrailer("/Root 1 0 R /Info " + QByteArray::number(next) + " 0 R");
    return QBPDFDocument::initWithData(pdf.build());
}

void FakePageLoader::load(const QUrl &url, Result result)
{
    const QString address = url.toString(QUrl::FullyEncoded);
    started.append(address);
    m_running.append({address, std::move(result)});
    // Taken after the new load is added, so it keeps the highest number that ran together.
    mostAtOnce = std::max(mostAtOnce, m_running.size());
}

void FakePageLoader::stopAll()
{
    stopped = true;
    // The callbacks are dropped without being called, so a stopped load never reports, not even a
    // failure.
    m_running.clear();
}

bool FakePageLoader::finishOne(const QString &url)
{
    // Loads are added at the end, so with no address given the first match is the oldest one.
    const auto found = std::find_if(m_running.begin(), m_running.end(),
                                    [&](const auto &running) { return url.isEmpty() || running.first == url; });
    if (found == m_running.end())
        return false;
    // Copied out and removed before the callback is called: it may call load, which appends to
    // m_running and could leave the iterator invalid, and the finished load must not count as
    // running any more.
    auto [address, result] = *found;
    m_running.erase(found);
    const auto page = site.constFind(address);
    // An address the test did not set up fails like one marked as failing. The return value is
    // still true, because a load did end.
    if (page == site.constEnd() || page->fails) {
        result(nullptr);
        return true;
    }
    std::vector<PrintedLink> links;
    // All links go on the first page, whatever the page count.
    for (const QString &link : page->links)
        links.push_back({0, link.toUtf8()});
    result(printedPage(address.toUtf8(), page->pageCount, links));
    return true;
}

void FakePageLoader::finishAll()
{
    while (finishOne()) {
    }
}
