/*
 * Passes a text on to a matcher in a separately loaded module, filling in the system's region when
 * the caller gives none.
 */
#include "platform/PhoneNumberFinder.h"

#include "platform/PrivateModule.h"
#include "platform/QBLogging.h"

#include <QLocale>

using namespace Qt::StringLiterals;

namespace {

QString systemRegion()
{
    const QString code = QLocale::territoryToCode(QLocale::system().territory());
    // A territory without a two-character code falls back to US.
    return code.size() == 2 ? code : u"US"_s;
}

PhoneNumberFinder::Entry loadModule()
{
    QString error;
    const auto entry = reinterpret_cast<PhoneNumberFinder::Entry>(PrivateModule::entry(
        PrivateModule::path(QStringLiteral(FOLVEX_PHONE_NUMBERS_FILE)), PhoneNumberFinder::entryName, error));
    if (!entry)
        QBLogging::write(u"The phone-number module cannot be loaded: %1"_s.arg(error));
    return entry;
}

} // namespace

QList<PhoneNumberFinder::Match> PhoneNumberFinder::find(const QString &text, const QString &region)
{
    // Loaded once, even with several threads calling; a failed load is kept too and not tried
    // again.
    static const Entry entry = loadModule();
    return entry ? entry(text, region.isEmpty() ? systemRegion() : region) : QList<Match>();
}
