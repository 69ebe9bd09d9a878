#pragma once

#include "services/webimport/WebPagePrinter.h"

#include <QObject>

#include <map>
#include <memory>

class QWebEngineProfile;

// The web engine behind WebPagePrinter: an off-the-record profile without scripts, plug-ins or
// local storage; requests for credentials refused and downloads cancelled (so a main document
// the engine does not show fails); a load that fails or takes over 60 s is tried once more, one
// the engine stopped is not; printing starts 1 s after the load is seen to finish. Main thread.
class WebEnginePagePrinter : public QObject, public WebPagePrinter
{
    Q_OBJECT
public:
    static constexpr int kTimeoutMilliseconds = 60'000;
    static constexpr int kSettleMilliseconds = 1'000;

    explicit WebEnginePagePrinter(const QPageLayout &layout);
    ~WebEnginePagePrinter() override;

    void load(const QUrl &url, Printed printed) override;
    void stopAll() override;

private:
    struct Load;
    void attempt(Load &load);
    void settled(quint64 id, bool ok, bool stopped);
    void print(quint64 id);
    void finish(quint64 id, const QByteArray &pdf, const QString &title);

    QWebEngineProfile *m_profile;
    QPageLayout m_layout;
    quint64 m_nextId = 0;
    std::map<quint64, std::unique_ptr<Load>> m_loads;
};
