/*
 * Hands a file to a CUPS queue. The printer is settled first, by name or as the system's default,
 * then the job's settings become CUPS options, and the file is submitted with both.
 */
#include "platform/PrintSpooler.h"

#include <cups/cups.h>

namespace PrintSpooler {

namespace {

void setError(QString *error, const QString &reason)
{
    if (error)
        *error = reason;
}

// The queue's options as the print system takes them; freed with the job.
class Options
{
public:
    explicit Options(const PrintSpoolJob &job)
    {
        // At least one copy is asked for: 0 or -3 becomes "1".
        add("copies", QByteArray::number(std::max(job.copies, 1)));
        add("multiple-document-handling",
            job.collate ? "separate-documents-collated-copies" : "separate-documents-uncollated-copies");
        if (!job.sides.isEmpty())
            add("sides", job.sides.toUtf8());
    }
    ~Options() { cupsFreeOptions(m_count, m_options); }
    // Not copyable, since two objects would free the same option array.
    Options(const Options &) = delete;
    Options &operator=(const Options &) = delete;

    int count() const { return m_count; }
    cups_option_t *options() const { return m_options; }

private:
    // CUPS may move the array as it grows and returns the new count, so the pointer and the count
    // are updated together.
    void add(const char *name, const QByteArray &value) { m_count = cupsAddOption(name, value.constData(), m_count, &m_options); }

    int m_count = 0;
    cups_option_t *m_options = nullptr;
};

} // namespace

std::optional<int> spoolFile(const QString &path, const PrintSpoolJob &job, QString *error)
{
    QByteArray printer = job.printer.toUtf8();
    if (printer.isEmpty()) {
        cups_dest_t *destination = cupsGetNamedDest(CUPS_HTTP_DEFAULT, nullptr, nullptr);
        if (destination)
            printer = destination->name;
        // The name was copied into `printer` above, so the destination can go; the count is 0 when
        // there was none.
        cupsFreeDests(destination ? 1 : 0, destination);
    }
    if (printer.isEmpty()) {
        setError(error, QStringLiteral("No printer is set up."));
        return std::nullopt;
    }
    const Options options(job);
    const int number = cupsPrintFile2(CUPS_HTTP_DEFAULT, printer.constData(), path.toLocal8Bit().constData(),
                                      job.title.toUtf8().constData(), options.count(), options.options());
    // CUPS numbers jobs from 1, and 0 means the job was not accepted.
    if (number == 0) {
        setError(error, QString::fromUtf8(cupsLastErrorString()));
        return std::nullopt;
    }
    return number;
}

} // namespace PrintSpooler
