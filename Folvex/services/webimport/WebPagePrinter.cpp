#include "services/webimport/WebPagePrinter.h"

#include "platform/PrivateModule.h"
#include "platform/WebEngineSharing.h"

#include <unistd.h>

using namespace Qt::StringLiterals;

// The engine ends the whole process when it is started as root with its sandbox on: the user's
// open documents would go with it. Whether to turn the sandbox off is the user's choice.
bool WebPagePrinter::sandboxRefusesRoot()
{
    return geteuid() == 0 && qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX")
           && !qEnvironmentVariable("QTWEBENGINE_CHROMIUM_FLAGS").contains(u"--no-sandbox"_s);
}

std::unique_ptr<WebPagePrinter> WebPagePrinter::create(const QPageLayout &layout, QString *error)
{
    if (sandboxRefusesRoot()) {
        *error = u"The web engine cannot run as root with its sandbox on: set QTWEBENGINE_DISABLE_SANDBOX=1 to import web pages as root."_s;
        return nullptr;
    }
    QString why;
    WebEngineSharing::prepare();
    const auto entry = reinterpret_cast<Entry>(PrivateModule::entry(PrivateModule::path(QStringLiteral(FOLVEX_WEB_ENGINE_FILE)), entryName, why));
    if (!entry) {
        *error = u"The web engine cannot be loaded: %1"_s.arg(why);
        return nullptr;
    }
    return std::unique_ptr<WebPagePrinter>(entry(layout));
}
