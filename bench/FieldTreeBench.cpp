// The field-tree check made on every rendering copy, timed against what the copy is made for: the
// renderer's open of the file's bytes and its drawing of the first page, which reads the whole
// form; and against the application's open of the file (as a window opens it), which reads
// little more than the cross-reference, like the renderer's open alone (best of several runs
// each). Without FILE it takes
// the form of the corpus with the most fields (FOLVEX_CORPUS, or /work/shared/corpus; files the
// manifest marks encrypted are left out).
//
// Usage: field-tree-bench [FILE]
// Prints "file F", "fields N", "open-ms O" (the application's), "renderer-open-ms R",
// "first-page-ms D" (the renderer's open and first page), "check-ms C", "check-percent P" (of
// the renderer's open and first page) and "check-percent-of-open Q" (of the application's open).

#include "model/document/OpenPipeline.h"
#include "model/document/RZPDFDocument.h"
#include "renderer/FieldTreeRepair.h"

#include <QCoreApplication>

#include <GlobalParams.h>
#include <PDFDoc.h>
#include <SplashOutputDev.h>
#include <Stream.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr int runs = 15;

void ignoreDiagnostic(ErrorCategory, Goffset, const char *) {}

std::vector<char> bytesOf(const std::filesystem::path &path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

std::unique_ptr<PDFDoc> opened(const std::vector<char> &bytes)
{
    auto *stream = new MemStream(bytes.data(), 0, Goffset(bytes.size()), Object(objNull));
    auto document = std::make_unique<PDFDoc>(stream);
    if (document->isOk())
        document->getNumPages();
    return document;
}

double millisecondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// The renderer's open of the bytes and its first page drawn at 72 dpi, as the page view asks.
double firstPageMilliseconds(const std::vector<char> &bytes)
{
    const auto start = std::chrono::steady_clock::now();
    const auto document = opened(bytes);
    SplashColor paper{0xff, 0xff, 0xff, 0};
    SplashOutputDev device(splashModeXBGR8, 4, false, paper);
    device.startDoc(document.get());
    document->displayPage(&device, 1, 72, 72, 0, false, true, false);
    return millisecondsSince(start);
}

double applicationOpenMilliseconds(const std::filesystem::path &file)
{
    const auto start = std::chrono::steady_clock::now();
    const auto document = RZPDFDocument::create();
    const OpenResult opened = OpenPipeline(document).readFromURL(QString::fromStdString(file.string()));
    return opened.opened ? millisecondsSince(start) : -1;
}

std::size_t fieldCount(const std::vector<char> &bytes)
{
    const auto document = opened(bytes);
    if (!document->isOk())
        return 0;
    qbpdf::FieldTreeRepair repair(*document);
    repair.run();
    return repair.fieldCount();
}

// The corpus files the manifest lists with a form and without encryption.
std::vector<std::filesystem::path> corpusForms(const std::filesystem::path &corpus)
{
    std::vector<std::filesystem::path> forms;
    std::ifstream manifest(corpus / "manifest.tsv");
    std::string line;
    while (std::getline(manifest, line)) {
        std::vector<std::string> columns;
        std::stringstream fields(line);
        for (std::string column; std::getline(fields, column, '\t');)
            columns.push_back(column);
        if (columns.size() > 13 && columns[7] == "n" && columns[13].find("acroform") != std::string::npos)
            forms.push_back(corpus / columns[0]);
    }
    return forms;
}

std::filesystem::path largestForm(const std::filesystem::path &corpus)
{
    std::filesystem::path largest;
    std::size_t most = 0;
    for (const std::filesystem::path &path : corpusForms(corpus)) {
        const std::size_t fields = fieldCount(bytesOf(path));
        if (fields > most) {
            most = fields;
            largest = path;
        }
    }
    return largest;
}

} // namespace

int main(int argc, char **argv)
{
    const QCoreApplication application(argc, argv);
    const GlobalParamsIniter globalParams(&ignoreDiagnostic);
    const char *corpus = std::getenv("FOLVEX_CORPUS");
    const std::filesystem::path file = argc > 1 ? std::filesystem::path(argv[1])
                                                : largestForm(corpus ? corpus : "/work/shared/corpus");
    const std::vector<char> bytes = bytesOf(file);
    if (file.empty() || bytes.empty() || !opened(bytes)->isOk()) {
        std::fprintf(stderr, "field-tree-bench: no readable form to time\n");
        return 1;
    }
    double applicationOpen = 1e12;
    double firstPage = 1e12;
    double open = 1e12;
    double check = 1e12;
    for (int run = 0; run < runs; ++run) {
        applicationOpen = std::min(applicationOpen, applicationOpenMilliseconds(file));
        firstPage = std::min(firstPage, firstPageMilliseconds(bytes));
        auto start = std::chrono::steady_clock::now();
        const auto document = opened(bytes);
        open = std::min(open, millisecondsSince(start));
        start = std::chrono::steady_clock::now();
        qbpdf::FieldTreeRepair(*document).run();
        check = std::min(check, millisecondsSince(start));
    }
    if (applicationOpen < 0) {
        std::fprintf(stderr, "field-tree-bench: the application cannot open %s\n", file.c_str());
        return 1;
    }
    std::printf("file %s\nfields %zu\nopen-ms %.3f\nrenderer-open-ms %.3f\nfirst-page-ms %.3f\ncheck-ms %.3f\n"
                "check-percent %.2f\ncheck-percent-of-open %.2f\n",
                file.filename().c_str(), fieldCount(bytes), applicationOpen, open, firstPage, check,
                100 * check / firstPage, 100 * check / applicationOpen);
    return 0;
}
