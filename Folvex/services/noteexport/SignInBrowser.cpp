/*
 * Creates the sign-in web view through a separately loaded module, handing back null and an error
 * text when that is not possible.
 */
#include "services/noteexport/SignInBrowser.h"

#include "platform/PrivateModule.h"
#include "platform/WebEngineSharing.h"
#include "services/webimport/WebPagePrinter.h"

using namespace Qt::StringLiterals;

namespace SignInBrowser {

QWidget *create(const QUrl &page, const QUrl &callback, Reached reached, QString *error)
{
    // Checked before the module is loaded, so the user gets an instruction to act on.
    if (WebPagePrinter::sandboxRefusesRoot()) {
        *error = u"The web engine cannot run as root with its sandbox on: set QTWEBENGINE_DISABLE_SANDBOX=1 to sign in as root."_s;
        return nullptr;
    }
    QString why;
    WebEngineSharing::prepare();
    // The compiler cannot check this cast: the module's exported function must have exactly the
    // signature of `Entry`, so change both together.
    const auto entry = reinterpret_cast<Entry>(
        PrivateModule::entry(PrivateModule::path(QStringLiteral(FOLVEX_SIGN_IN_BROWSER_FILE)), entryName, why));
    if (!entry) {
        *error = u"The web engine cannot be loaded: %1"_s.arg(why);
        return nullptr;
    }
    return entry(page, callback, std::move(reached));
}

} // namespace SignInBrowser
