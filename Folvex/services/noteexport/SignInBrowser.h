#pragma once

#include <QString>
#include <QUrl>
#include <functional>

class QWidget;

// The browser of the note service's sign-in sheet: a web view (the web engine, in a module of
// its own loaded on first use) showing the authorise page in an off-the-record profile. The
// first main-frame navigation to the callback address (the same address, any query) is not
// loaded: it is handed to `reached`, which takes the verifier from it. Main thread.
namespace SignInBrowser {

// The module's entry point, `extern "C"`: a new view, owned by the caller.
inline constexpr const char *entryName = "folvexSignInBrowser";
using Reached = std::function<void(const QUrl &callback)>;
using Entry = QWidget *(*)(const QUrl &page, const QUrl &callback, Reached reached);

// None, with `error` saying why, when the module cannot be loaded.
QWidget *create(const QUrl &page, const QUrl &callback, Reached reached, QString *error);
// Whether `url` is a navigation to the callback address (the module's page asks it).
inline bool isCallback(const QUrl &url, const QUrl &callback)
{
    const auto bare = [](const QUrl &address) {
        QUrl adjusted = address.adjusted(QUrl::RemoveQuery | QUrl::RemoveFragment | QUrl::StripTrailingSlash);
        if (adjusted.path().isEmpty())
            adjusted.setPath(QStringLiteral("/"));
        return adjusted;
    };
    return bare(url) == bare(callback);
}

} // namespace SignInBrowser
