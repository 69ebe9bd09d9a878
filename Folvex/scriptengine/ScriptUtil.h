#pragma once

#include <QDateTime>
#include <QJSValue>
#include <QObject>
#include <QRegularExpression>
#include <optional>

// The `util` object of form scripts: printf formats numbers and strings by a small printf-like
// language, printd prints a date by a date picture and scand reads one, both in UTC. Each script
// function takes its arguments as one array.
class ScriptUtil : public QObject
{
    Q_OBJECT
public:
    ScriptUtil();

    Q_INVOKABLE QString printf(const QJSValue &arguments) const;
    Q_INVOKABLE QJSValue printd(const QJSValue &arguments) const;
    Q_INVOKABLE QJSValue scand(const QJSValue &arguments) const;

    // The format with its conversions (%[,n][flags][width][.precision]d|f|s|x) replaced by the
    // values, the last conversion taking the last value; a conversion without a value, or a
    // number conversion whose value is no number, stays as written.
    QString format(const QString &format, const QStringList &values) const;
    // A script date picture (m month, M minutes, t AM/PM) as a Qt date-time format.
    static QString dateFormatFromPicture(const QString &picture);
    static QString printDate(const QString &picture, const QDateTime &date);
    // The date the text gives by the picture, read in UTC; none when it does not match.
    static std::optional<QDateTime> scanDate(const QString &picture, const QString &text);

private:
    QRegularExpression m_printfExpression;
};
