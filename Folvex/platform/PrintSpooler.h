#pragma once

#include <QString>
#include <optional>

// One job for the print system's queue.
struct PrintSpoolJob
{
    // The queue's name; empty for the system's default printer.
    QString printer;
    QString title;
    int copies = 1;
    bool collate = true;
    // "one-sided", "two-sided-long-edge" or "two-sided-short-edge"; empty leaves the queue's own.
    QString sides;
};

// The print system (CUPS), and the only place that knows it: PDF files handed to a printer's
// queue, with the job's settings passed as values (never through a shell). Main thread.
namespace PrintSpooler {

// Queues the PDF file at `path`; the job's number, or none with `error` saying why (no printer,
// no print system, a refused job). The file may be removed once this returns.
std::optional<int> spoolFile(const QString &path, const PrintSpoolJob &job, QString *error = nullptr);

} // namespace PrintSpooler
