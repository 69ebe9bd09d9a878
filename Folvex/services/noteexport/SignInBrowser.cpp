#include "services/noteexport/SignInBrowser.h"

#include "platform/PrivateModule.h"

using namespace Qt::StringLiterals;

namespace SignInBrowser {

QWidget *create(const QUrl &page, const QUrl &callback, Reached reached, QString *error)
{
    QString why;
    const auto entry = reinterpret_cast<Entry>(
        PrivateModule::entry(PrivateModule::path(QStringLiteral(FOLVEX_SIGN_IN_BROWSER_FILE)), entryName, why));
    if (!entry) {
        *error = u"The web engine cannot be loaded: %1"_s.arg(why);
        return nullptr;
    }
    return entry(page, callback, std::move(reached));
}

} // namespace SignInBrowser
