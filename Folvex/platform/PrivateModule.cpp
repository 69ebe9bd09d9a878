#include "platform/PrivateModule.h"

#include <QBPDFKit/document/QBPDFDocument.h>

#include <QFileInfo>
#include <QLibrary>
#include <dlfcn.h>

using namespace Qt::StringLiterals;

QString PrivateModule::path(const QString &fileName)
{
    // Any function of the engine's library tells where that library is.
    Dl_info info{};
    if (dladdr(reinterpret_cast<const void *>(&QBPDFDocument::create), &info) == 0 || !info.dli_fname)
        return {};
    return QFileInfo(QString::fromLocal8Bit(info.dli_fname)).absolutePath() + u"/" FOLVEX_PRIVATE_FOLDER "/"_s
           + fileName;
}

void *PrivateModule::entry(const QString &path, const char *symbol, QString &error)
{
    if (path.isEmpty()) {
        error = u"the engine's library cannot be found"_s;
        return nullptr;
    }
    if (!QFileInfo::exists(path)) {
        error = u"%1 is missing"_s.arg(path);
        return nullptr;
    }
    // QLibrary does not unload a module when the object goes: it stays loaded.
    QLibrary module(path);
    void *found = reinterpret_cast<void *>(module.resolve(symbol));
    if (!found)
        error = module.errorString();
    return found;
}
