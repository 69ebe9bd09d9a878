#include "services/noteexport/SignInBrowser.h"

#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineView>

namespace {

// Stops at the callback address instead of loading it.
class CallbackPage : public QWebEnginePage
{
public:
    CallbackPage(QWebEngineProfile *profile, QUrl callback, SignInBrowser::Reached reached, QObject *parent)
        : QWebEnginePage(profile, parent), m_callback(std::move(callback)), m_reached(std::move(reached))
    {
    }

protected:
    bool acceptNavigationRequest(const QUrl &url, NavigationType, bool isMainFrame) override
    {
        if (!isMainFrame || !SignInBrowser::isCallback(url, m_callback))
            return true;
        if (m_reached)
            std::exchange(m_reached, {})(url);
        return false;
    }

private:
    QUrl m_callback;
    SignInBrowser::Reached m_reached;
};

} // namespace

extern "C" Q_DECL_EXPORT QWidget *folvexSignInBrowser(const QUrl &page, const QUrl &callback, SignInBrowser::Reached reached)
{
    auto *view = new QWebEngineView;
    // Off the record: nothing of the sign-in (cookies, cache) is kept on disk. The profile goes
    // with the page, after it.
    auto *profile = new QWebEngineProfile;
    auto *callbackPage = new CallbackPage(profile, callback, std::move(reached), view);
    profile->setParent(callbackPage);
    view->setPage(callbackPage);
    view->load(page);
    return view;
}
