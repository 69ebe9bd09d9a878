/*
 * Asks each source in turn for a paper name and looks it up among QPageSize's own sizes; the first
 * hit ends the search, and the last step needs no name, so a size comes out in any case.
 */
#include "platform/DefaultPaper.h"

#include <QFile>
#include <QLocale>
#include <QPageSize>
#include <optional>

namespace {

// The portrait size of the paper whose key or name matches `name` ("a4", "Letter" ...).
std::optional<QSizeF> paperNamed(const QString &name)
{
    if (name.isEmpty())
        return std::nullopt;
    for (int id = 0; id <= QPageSize::LastPageSize; ++id) {
        const QPageSize size{QPageSize::PageSizeId(id)};
        if (size.key().compare(name, Qt::CaseInsensitive) == 0 || size.name().compare(name, Qt::CaseInsensitive) == 0)
            return size.size(QPageSize::Point);
    }
    return std::nullopt;
}

QString firstWordOfPapersizeFile()
{
    QFile file(QStringLiteral("/etc/papersize"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    while (!file.atEnd()) {
        const QString line = QString::fromLatin1(file.readLine(256)).trimmed();
        // Blank lines and comment lines are passed over; "a4 # office" gives "a4".
        if (!line.isEmpty() && !line.startsWith(u'#'))
            return line.section(u' ', 0, 0);
    }
    return {};
}

} // namespace

QSizeF qbpdf::defaultPaperSize()
{
    if (const auto size = paperNamed(qEnvironmentVariable("PAPERSIZE")))
        return *size;
    if (const auto size = paperNamed(firstWordOfPapersizeFile()))
        return *size;
    // This reads the system's locale, not one the application set as its default; British imperial
    // units get A4 as well.
    const bool usUnits = QLocale::system().measurementSystem() == QLocale::ImperialUSSystem;
    return QPageSize(usUnits ? QPageSize::Letter : QPageSize::A4).size(QPageSize::Point);
}
