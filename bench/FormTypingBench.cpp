// 200 keys typed into a text field sized to fit, with keystroke, validate and format scripts,
// then committed, against the same keys into a plain field: both through the page view's field
// editor (InPlaceEditing) and script bridge. Target: at most 3 times the plain field.
//
// Usage: form-typing-bench

#include "model/document/OpenPipeline.h"
#include "model/document/RZPDFDocument.h"
#include "model/view/editing/InPlaceEditing.h"
#include "services/pageview/FormScriptBridge.h"

#include "BenchPdf.h"

#include <QElapsedTimer>
#include <QGuiApplication>

#include <cstdio>

namespace {

constexpr int kKeys = 200;

QByteArray form()
{
    const QByteArray scripts = "/AA << /K << /S /JavaScript /JS (event.rc = event.change.length < 2;) >> "
                               "/V << /S /JavaScript /JS (event.rc = String\\(event.value\\).length < 1000;) >> "
                               "/F << /S /JavaScript /JS (event.value = event.value.toUpperCase\\(\\);) >> >>";
    return pdfOf({"<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [4 0 R 5 0 R] >> >>",
                  "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                  "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Annots [4 0 R 5 0 R] >>",
                  "<< /Type /Annot /Subtype /Widget /FT /Tx /T (Fit) /DA (/Helv 0 Tf 0 g) /Rect [50 700 250 720] "
                  "/P 3 0 R " + scripts + " >>",
                  "<< /Type /Annot /Subtype /Widget /FT /Tx /T (Plain) /DA (/Helv 10 Tf 0 g) /Rect [50 600 250 620] "
                  "/P 3 0 R >>"});
}

// Milliseconds to type the keys into the field and commit them, the best of three.
double typing(const QString &name)
{
    double best = 1e12;
    for (int run = 0; run < 3; ++run) {
        auto document = RZPDFDocument::create();
        if (!OpenPipeline(document).readFromData(form(), DocumentType::pdf).opened)
            return -1;
        FormScriptBridge bridge(document, [] { return true; }, [](std::function<void()> work) { work(); });
        bridge.javaScript();
        InPlaceEditing editing([&bridge]() -> FieldEvents * { return &bridge; });
        const auto field = document->widgetsNamed(name).value(0);
        QElapsedTimer timer;
        timer.start();
        editing.open(field, 0, {}, 1);
        for (int key = 0; key < kKeys; ++key)
            editing.type(QString(QChar(u'a' + key % 26)));
        editing.close();
        best = std::min(best, timer.nsecsElapsed() / 1e6);
    }
    return best;
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication application(argc, argv);
    const double plain = typing(QStringLiteral("Plain"));
    const double scripted = typing(QStringLiteral("Fit"));
    if (plain <= 0 || scripted <= 0) {
        std::fprintf(stderr, "the bench form did not open\n");
        return 1;
    }
    const double ratio = scripted / plain;
    std::printf("plain field: %.1f ms for %d keys\n", plain, kKeys);
    std::printf("size to fit with scripts: %.1f ms (%.2f times; target at most 3)\n", scripted, ratio);
    return ratio <= 3 ? 0 : 1;
}
