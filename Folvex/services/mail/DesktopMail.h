#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

// A new message with a file attached, made by the desktop's mail program through xdg-email,
// started with an argument vector (no shell). Failures are logged. Main thread.
class DesktopMail
{
public:
    static inline const QString kProgram = QStringLiteral("xdg-email");

    // xdg-email's arguments: the subject ("Filled PDF from Folvex" when none is given), the
    // attachment and, when given, the recipient. None when the file is not an absolute path
    // to a file or the recipient could be taken for an option.
    static std::optional<QStringList> arguments(const QString &path, const QString &to,
                                                const std::optional<QString> &subject);
    // Starts the mail program with those arguments; false when it could not be started.
    // xdg-email finding no mail program to hand the message to ends with a failure status
    // later: `failed` is called then.
    static bool emailURL(const QString &path, const QString &to = {},
                         const std::optional<QString> &subject = std::nullopt, std::function<void()> failed = {});
};
