/*
 * Serves two commands: one prints a single number in a numbering style, the other replays a list
 * of steps on a HeaderFooterModel and prints the state they leave. Argument text passes through
 * small parsing helpers, which throw DocUsageError naming the option or key, before it reaches the
 * formatter or the model. A set step finds its setter in a table by key. The model and the
 * preferences share one UserDefaults store, so an insert step writes to the standard defaults.
 */
#include "DocCommand.h"

#include "model/pagenumbers/HeaderFooterKeys.h"
#include "model/pagenumbers/HeaderFooterModel.h"
#include "model/pagenumbers/RZPageNumberingFormatter.h"
#include "platform/UserDefaults.h"
#include "services/settings/QBPreferencesManager.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <functional>
#include <map>

using namespace Qt::StringLiterals;

namespace {

// Empty text does not parse and is refused, so a caller for whom empty means "not given" has to
// test for that first.
quint64 unsignedNumber(const QString &text, const QString &what)
{
    bool read = false;
    const quint64 value = text.toULongLong(&read);
    if (!read)
        throw DocUsageError{QStringLiteral("%1 takes a whole number from 0").arg(what)};
    return value;
}

// Negative values parse, so -1 passes here; only text that is no 32-bit integer is refused, and
// judging the range is left to the receiver.
qint32 smallNumber(const QString &text, const QString &what)
{
    bool read = false;
    const int value = text.toInt(&read);
    if (!read)
        throw DocUsageError{QStringLiteral("%1 takes a whole number").arg(what)};
    return value;
}

// The comparison is case-sensitive, so True is refused, as is an empty value.
bool boolean(const QString &text, const QString &what)
{
    if (text == u"true" || text == u"yes" || text == u"1")
        return true;
    if (text == u"false" || text == u"no" || text == u"0")
        return false;
    throw DocUsageError{QStringLiteral("%1 takes true or false").arg(what)};
}

// The page's number text as the stamping writes it; an empty line for none.
int runPageNumber(QStringList arguments, const OpenAnswers &)
{
    const QString format = DocArgs::takeOption(arguments, QStringLiteral("--format"));
    const QString prefix = DocArgs::takeOption(arguments, QStringLiteral("--prefix"));
    const QString digits = DocArgs::takeOption(arguments, QStringLiteral("--digits"));
    DocArgs::expectPositional(arguments, 1);
    if (format.isEmpty())
        throw DocUsageError{QStringLiteral("page-number needs --format F")};
    // An empty --digits counts as not given: the formatter then gets 6, and unsignedNumber is not
    // asked.
    const auto formatter = RZPageNumberingFormatter::formatterWithFormat(
        smallNumber(format, QStringLiteral("--format")), prefix,
        digits.isEmpty() ? 6 : unsignedNumber(digits, QStringLiteral("--digits")));
    // An empty string is still a result and prints as a blank line; only an optional without a
    // value is reported as an unknown format.
    const auto text = formatter.stringForUnsignedInteger(unsignedNumber(arguments.at(0), QStringLiteral("N")));
    if (!text)
        throw DocFailure{QStringLiteral("The format %1 is not one of 0 to 5.").arg(format)};
    writeLine(*text);
    return 0;
}

using Setter = std::function<void(HeaderFooterModel &, const QString &)>;

// The sheet's controls by the names of the properties they edit.
const std::map<QString, Setter> &setters()
{
    // Built on the first call and shared afterwards. The key is what the user types and need not
    // match the setter: leftText goes to setLeftField. A new key needs only a new row, since set()
    // looks nowhere else.
    static const std::map<QString, Setter> table = {
        {u"position"_s, [](HeaderFooterModel &m, const QString &v) { m.setPosition(smallNumber(v, u"position"_s)); }},
        {u"alignment"_s, [](HeaderFooterModel &m, const QString &v) { m.setAlignment(smallNumber(v, u"alignment"_s)); }},
        {u"format"_s, [](HeaderFooterModel &m, const QString &v) { m.setFormat(smallNumber(v, u"format"_s)); }},
        {u"pageNumberingEnabled"_s,
         [](HeaderFooterModel &m, const QString &v) { m.setPageNumberingEnabled(boolean(v, u"pageNumberingEnabled"_s)); }},
        {u"prefix"_s, [](HeaderFooterModel &m, const QString &v) { m.setPrefix(v); }},
        {u"digits"_s, [](HeaderFooterModel &m, const QString &v) { m.setDigits(unsignedNumber(v, u"digits"_s)); }},
        {u"startingPage"_s,
         [](HeaderFooterModel &m, const QString &v) { m.setStartingPage(unsignedNumber(v, u"startingPage"_s)); }},
        {u"showOnFirstPage"_s,
         [](HeaderFooterModel &m, const QString &v) { m.setShowOnFirstPage(boolean(v, u"showOnFirstPage"_s)); }},
        {u"templateString"_s, [](HeaderFooterModel &m, const QString &v) { m.setTemplateString(v); }},
        {u"fromPageNumber"_s,
         [](HeaderFooterModel &m, const QString &v) {
             // An empty value removes the bound instead of being parsed: "fromPageNumber=" clears
             // it, "fromPageNumber=3" sets 3. Keys without such a branch, leftMargin for one,
             // refuse an empty number.
             v.isEmpty() ? m.clearFromPageNumber() : m.setFromPageNumber(unsignedNumber(v, u"fromPageNumber"_s));
         }},
        {u"toPageNumber"_s,
         [](HeaderFooterModel &m, const QString &v) {
             v.isEmpty() ? m.clearToPageNumber() : m.setToPageNumber(unsignedNumber(v, u"toPageNumber"_s));
         }},
        {u"leftMargin"_s, [](HeaderFooterModel &m, const QString &v) { m.setLeftMargin(unsignedNumber(v, u"leftMargin"_s)); }},
        {u"rightMargin"_s,
         [](HeaderFooterModel &m, const QString &v) { m.setRightMargin(unsignedNumber(v, u"rightMargin"_s)); }},
        {u"verticalMargin"_s,
         [](HeaderFooterModel &m, const QString &v) { m.setVerticalMargin(unsignedNumber(v, u"verticalMargin"_s)); }},
        {u"leftText"_s, [](HeaderFooterModel &m, const QString &v) { m.setLeftField(v); }},
        {u"centerText"_s, [](HeaderFooterModel &m, const QString &v) { m.setCenterField(v); }},
        {u"rightText"_s, [](HeaderFooterModel &m, const QString &v) { m.setRightField(v); }},
    };
    return table;
}

void set(HeaderFooterModel &model, const QString &assignment)
{
    const qsizetype equals = assignment.indexOf(u'=');
    // Without an equals sign indexOf gives -1 and left(-1) returns the whole text, so a bare
    // "format" would be found in the table; the test of equals below is what refuses it.
    const auto found = setters().find(assignment.left(equals));
    if (equals < 0 || found == setters().end())
        throw DocUsageError{QStringLiteral("set takes KEY=VALUE with a key of the sheet: %1").arg(assignment)};
    // Only the first equals sign splits: "prefix=A=B" has it at 6, which gives the key prefix and
    // the value "A=B".
    found->second(model, assignment.mid(equals + 1));
}

QJsonObject settingsJson(const QVariantMap &settings)
{
    QJsonObject json = QJsonObject::fromVariantMap(settings);
    const QFont font = settings.value(HeaderFooterKeys::font).value<QFont>();
    // Replaces the entry the general conversion made, so that name and size can be read apart. The
    // size is -1 for a font measured in pixels.
    json.insert(HeaderFooterKeys::font, QJsonObject{{u"name"_s, font.family()}, {u"size"_s, font.pointSizeF()}});
    // name() gives #rrggbb, so the colour's alpha does not show.
    json.insert(HeaderFooterKeys::color, settings.value(HeaderFooterKeys::color).value<QColor>().name());
    return json;
}

// The header-and-footer sheet driven step by step, as its controls would: what it shows after
// the steps, then the stamping's settings. `insert` presses Insert (which remembers them).
int runHeaderFooterDialog(QStringList arguments, const OpenAnswers &)
{
    const QString count = DocArgs::takeOption(arguments, QStringLiteral("--page-count"));
    QBPreferencesManager preferences(UserDefaults::standard());
    HeaderFooterModel model(preferences.userDefaults());
    model.setPageCount(count.isEmpty() ? 1 : unsignedNumber(count, QStringLiteral("--page-count")));
    for (qsizetype index = 0; index < arguments.size(); ++index) {
        const QString &step = arguments.at(index);
        if (step == u"insert") {
            model.writeDefaults();
            continue;
        }
        if ((step != u"set" && step != u"page-count") || index + 1 >= arguments.size())
            throw DocUsageError{QStringLiteral("the steps are set KEY=VALUE, page-count M and insert")};
        // Moves past the operand, so the loop goes on with the next step and an operand spelled
        // "insert" is not taken for one.
        const QString value = arguments.at(++index);
        if (step == u"set")
            set(model, value);
        else
            model.setPageCount(unsignedNumber(value, QStringLiteral("page-count")));
    }
    // Reached only when all steps were accepted; a bad step throws earlier, before this function
    // prints a line.
    UserDefaults::standard().synchronize();
    const auto status = model.fieldStatus();
    const auto onOff = [](bool on) { return on ? QStringLiteral("on") : QStringLiteral("off"); };
    writeLine(QStringLiteral("fields %1 %2 %3").arg(onOff(status.enabled[0]), onOff(status.enabled[1]), onOff(status.enabled[2])));
    writeLine(QStringLiteral("label ") + status.leftLabel);
    writeLine(QStringLiteral("insert ") + onOff(model.insertEnabled()));
    writeLine(QStringLiteral("range %1 %2").arg(model.fromPageNumber()).arg(model.toPageNumber()));
    writeLine(QStringLiteral("start %1").arg(model.startingPage()));
    // The font and colour are passed in from the preferences; no key of the set step reaches them.
    const QVariantMap settings = model.settings(preferences.pageNumberingFont(), preferences.pageNumberingColor());
    writeLine(QStringLiteral("settings ") + QString::fromUtf8(QJsonDocument(settingsJson(settings)).toJson(QJsonDocument::Compact)));
    return 0;
}

const DocCommand pageNumberCommand("page-number", "page-number N --format F [--prefix P] [--digits D]",
                                   "the text of a page number in a numbering style", runPageNumber);
// QFont needs a running QGuiApplication, hence Needs::Gui; page-number works on text alone and
// does not ask for it.
const DocCommand headerFooterDialogCommand(
    "hf-dialog", "hf-dialog [--page-count N] [set KEY=VALUE | page-count M | insert]…",
    "the header-and-footer sheet after the steps, and the settings it stamps", runHeaderFooterDialog,
    DocCommand::Needs::Gui);

} // namespace
