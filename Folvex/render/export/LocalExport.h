#pragma once

#include "model/document/DocumentAlert.h"

#include <QString>
#include <memory>

class RZPDFBackgroundPageRenderer;
class RZPDFDocument;

// One export of a whole document to plain text, RTF, a flattened PDF or page images (one TIFF
// of all pages, or a folder of "Page 0001.jpg" … files), done one page at a time so that a
// window can spread the pages over turns of its event loop and stop between them. The result
// is written to `resultPath` (a folder for separate files); a stopped export leaves what it
// wrote there for its caller to remove. The export counts as under way, for autosave, while
// this lives. Main thread (page objects are drawn too).
class LocalExport
{
public:
    struct Options
    {
        int target;           // an ExportChoices tag below 0
        int dotsPerInch = 200;
        int bitsPerPixel = 32; // 1, 8 or 32
        bool separateFiles = false;
    };

    LocalExport(RZPDFDocument &document, RZPDFBackgroundPageRenderer &renderer, const Options &options,
                const QString &resultPath);
    ~LocalExport();

    const QString &resultPath() const { return m_resultPath; }
    qsizetype pageCount() const;
    qsizetype pagesDone() const { return m_next; }
    bool atEnd() const { return m_next >= pageCount(); }
    // Exports the next page; false, with error() saying why, when it could not.
    bool exportNextPage();
    // After the last page: writes what is held for a single file. False, with error() saying
    // why, when the result could not be written.
    bool finish();
    const DocumentAlert &error() const { return m_error; }

private:
    struct Work;
    bool fail(const QString &reason);

    const Options m_options;
    const QString m_resultPath;
    std::unique_ptr<Work> m_work;
    qsizetype m_next = 0;
    DocumentAlert m_error;
};
