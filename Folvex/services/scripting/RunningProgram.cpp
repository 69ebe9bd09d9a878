#include "services/scripting/RunningProgram.h"

#include "services/scripting/ScriptingService.h"

#include <QDBusConnectionInterface>
#include <QDBusError>
#include <QDBusMessage>
#include <QFileInfo>
#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

// A file that asks for its password is answered in the running program, however long the user
// takes: the call stops waiting after this and counts as handed over.
constexpr int kOpenWaitMs = 10'000;

} // namespace

std::optional<int> RunningProgram::handOver(const QDBusConnection &bus, const QStringList &files)
{
    if (files.isEmpty() || !bus.isConnected() || !bus.interface()
        || !bus.interface()->isServiceRegistered(ScriptingService::kServiceName).value())
        return std::nullopt;
    int status = 0;
    for (const QString &file : files) {
        QDBusMessage open = QDBusMessage::createMethodCall(ScriptingService::kServiceName, ScriptingService::kObjectPath,
                                                           u"org.folvex.Application"_s, u"Open"_s);
        open << QFileInfo(file).absoluteFilePath() << QString();
        const QDBusMessage answer = bus.call(open, QDBus::Block, kOpenWaitMs);
        if (answer.type() == QDBusMessage::ErrorMessage && answer.errorName() != QDBusError::errorString(QDBusError::NoReply)
            && answer.errorName() != QDBusError::errorString(QDBusError::Timeout)) {
            std::fprintf(stderr, "%s: %s\n", qPrintable(file), qPrintable(answer.errorMessage()));
            status = 1;
        }
    }
    return status;
}
