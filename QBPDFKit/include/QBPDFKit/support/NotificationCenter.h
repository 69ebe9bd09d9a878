#pragma once

#include <QBPDFKit/support/QBPDFKitExport.h>

#include <QString>
#include <QVariantMap>
#include <functional>
#include <memory>
#include <map>
#include <mutex>

namespace qbpdf {

// One posted notification. The sender is shared for the length of the dispatch only;
// a notification without sender carries nullptr.
struct QBPDFKIT_EXPORT Notification
{
    QString name;
    std::shared_ptr<void> sender;
    QVariantMap userInfo;
};

// Delivers notifications by name and sender to registered handlers, synchronously on the
// posting thread. Observable properties report a change by posting the property's key as the
// name with the changed object as sender, so observing key "imprints" of one page means
// addObserver(u"imprints"_s, page.get(), handler).
//
// Thread-safe: any thread may add, remove and post. Handlers run without the centre's lock,
// so they may add and remove observers (their own included) and post again.
class QBPDFKIT_EXPORT NotificationCenter
{
public:
    using Handler = std::function<void(const Notification &)>;
    // Identifies one registration; 0 is never handed out.
    using Token = quint64;

    // The centre shared by the engine and the application.
    static NotificationCenter &defaultCenter();

    // Calls the handler for every notification whose name equals `name` (an empty name matches
    // every name) and whose sender is `sender` (nullptr matches every sender). The sender is an
    // identity only: it is not kept alive and never dereferenced.
    Token addObserver(const QString &name, const void *sender, Handler handler);

    // After this returns the handler is never started again; a call already running on another
    // thread finishes. Unknown and already removed tokens are ignored.
    void removeObserver(Token token);

    void post(const Notification &notification);
    void post(const QString &name, std::shared_ptr<void> sender = {}, QVariantMap userInfo = {});

private:
    struct Observer;

    std::mutex m_mutex;
    std::map<Token, std::shared_ptr<Observer>> m_observers; // in registration order
    Token m_lastToken = 0;
};

} // namespace qbpdf
