/*
 * Changes the properties of chosen form fields on one page and prints the state of the panel's
 * controls afterwards. Once the options are taken out, the arguments are FILE and then name and
 * value pairs; apply() turns each pair into one call on FieldProperties, and printControls() shows
 * what that object reports after the last pair. A word that cannot be read ends the command with
 * the usage text, whereas a value the model declines is reported and the run goes on. Saving comes
 * last, so a usage error in a later pair leaves OUT unwritten even though earlier pairs have
 * already been applied in memory.
 */
#include "DocCommand.h"
#include "HeadlessEditing.h"
#include "OpenedDocument.h"

#include "model/commands/FieldProperties.h"
#include "model/document/RZPDFDocument.h"
#include "platform/UserDefaults.h"

#include <QTemporaryDir>

using namespace Qt::StringLiterals;

namespace {

constexpr const char *usage =
    "field-props FILE [-o OUT] --page N --select I[,I…] [required|check-default|multiline|size-to-fit|scroll on|off]… "
    "[limit N] [default TEXT] [tooltip TEXT] [style S] [add-choice NAME[=VALUE]] [remove-choice ROW] "
    "[set-choice ROW:NAME[=VALUE]]";

using State = FieldProperties::State;

QString stateName(State state)
{
    // The switch has no default, so a compiler can warn when a state is added. The disabled case
    // leaves through the return below, which also covers a value outside the enumeration.
    switch (state) {
    case State::on:
        return u"on"_s;
    case State::off:
        return u"off"_s;
    case State::mixed:
        return u"mixed"_s;
    case State::disabled:
        break;
    }
    return u"disabled"_s;
}

void printCheck(const QString &name, const FieldProperties::Check &check)
{
    // trimmed() drops the blank that an empty title would leave at the end of the line.
    writeLine((name + u' ' + stateName(check.state) + u' ' + check.title).trimmed());
}

// An entry: "shown [CAPTION] VALUE", "mixed [CAPTION]" (empty, with its placeholder) or "disabled".
void printEntry(const QString &name, const FieldProperties::Entry &entry, const QString &caption = {})
{
    // Disabled wins over mixed, so an entry that is both prints "disabled". An enabled, empty
    // entry prints "tooltip shown" with nothing after it, and one holding 12 prints "limit shown
    // 12".
    QStringList words{name, !entry.enabled ? u"disabled"_s : entry.mixed ? u"mixed"_s : u"shown"_s};
    if (entry.enabled && !caption.isEmpty())
        words.append(caption);
    if (entry.enabled && !entry.mixed && !entry.text.isEmpty())
        words.append(entry.text);
    writeLine(words.join(u' '));
}

void printControls(const FieldProperties::Controls &c)
{
    printCheck(u"required"_s, c.required);
    printCheck(u"check-default"_s, c.checkByDefault);
    printCheck(u"multiline"_s, c.multiline);
    printCheck(u"size-to-fit"_s, c.sizeToFit);
    printCheck(u"scroll"_s, c.scroll);
    printCheck(u"has-limit"_s, c.hasCharacterLimit);
    printEntry(u"limit"_s, c.characterLimit);
    // A caption that is neither of the two named kinds becomes an empty string, which printEntry
    // leaves out of the line.
    const QString caption = c.defaultCaption == FieldProperties::DefaultCaption::defaultText    ? u"default"_s
                            : c.defaultCaption == FieldProperties::DefaultCaption::checkedValue ? u"checked"_s
                                                                                                 : QString();
    printEntry(u"default"_s, c.defaultValue, caption);
    printEntry(u"tooltip"_s, c.tooltip);
    // The enumeration's number is the index here, so these words must keep the order of its
    // values, and a new value needs a word of its own or the read goes past the end.
    const QString choices[] = {u"hidden"_s, u"shown"_s, u"shown bound"_s};
    writeLine(u"choices "_s + choices[int(c.choices)]);
    for (const qbpdf::ChoiceOption &option : c.choiceItems)
        writeLine(option.value.isEmpty() ? u"choice %1"_s.arg(option.name) : u"choice %1=%2"_s.arg(option.name, option.value));
    // The style is optional: when it is not set, the line says "mixed", and it is dereferenced
    // only when it is there.
    if (!c.styles.shown)
        writeLine(u"styles hidden"_s);
    else
        writeLine(c.styles.style ? u"styles shown %1"_s.arg(*c.styles.style) : u"styles mixed"_s);
}

bool onOff(const QString &word)
{
    // Just these two lowercase words are accepted; anything else, such as "yes", ends the command
    // instead of counting as off.
    if (word != u"on"_s && word != u"off"_s)
        throw DocUsageError{QString::fromUtf8(usage)};
    return word == u"on"_s;
}

// The whole word must be a number, so "12a" is a usage error. Whether a number that reads well is
// acceptable, for example as a row or a limit, is left to the model.
qint64 number(const QString &word)
{
    bool ok = false;
    const qint64 value = word.toLongLong(&ok);
    if (!ok)
        throw DocUsageError{QString::fromUtf8(usage)};
    return value;
}

// "NAME" or "NAME=VALUE".
qbpdf::ChoiceOption choiceOption(const QString &text)
{
    // The first equals sign divides the text: "Red=a=b" is the name "Red" with the value "a=b".
    // Without one, the whole text is the name and the value is empty.
    const qsizetype equals = text.indexOf(u'=');
    return equals < 0 ? qbpdf::ChoiceOption{text, {}} : qbpdf::ChoiceOption{text.left(equals), text.mid(equals + 1)};
}

// One SET step as the control's action applies it; a refused number prints "refused".
void apply(FieldProperties &properties, const QString &name, const QString &value, UserDefaults &defaults)
{
    // Stays true for the setters that return no answer, so "refused" can come only from limit,
    // style and the three choice steps.
    bool accepted = true;
    // The names are compared one by one and an unknown one falls through to the usage error. For
    // set-choice the text is cut at the first colon only: "2:Red=a:b" is row 2, name "Red", value
    // "a:b".
    if (name == u"required"_s)
        properties.setRequired(onOff(value));
    else if (name == u"check-default"_s)
        properties.setCheckByDefault(onOff(value));
    else if (name == u"multiline"_s)
        properties.setMultiline(onOff(value));
    else if (name == u"size-to-fit"_s)
        properties.setSizeToFit(onOff(value));
    else if (name == u"scroll"_s)
        properties.setScroll(onOff(value));
    else if (name == u"limit"_s)
        accepted = properties.setCharacterLimit(number(value));
    else if (name == u"default"_s)
        properties.setDefaultValue(value);
    else if (name == u"tooltip"_s)
        properties.setTooltip(value);
    else if (name == u"style"_s)
        accepted = properties.setStyle(int(number(value)), defaults);
    else if (name == u"add-choice"_s)
        accepted = properties.addChoice(choiceOption(value));
    else if (name == u"remove-choice"_s)
        accepted = properties.removeChoice(number(value));
    else if (name == u"set-choice"_s)
        accepted = properties.setChoice(number(value.section(u':', 0, 0)), choiceOption(value.section(u':', 1)));
    else
        throw DocUsageError{QString::fromUtf8(usage)};
    if (!accepted)
        writeLine(u"refused %1 %2"_s.arg(name, value));
}

// The properties panel's form controls over the chosen fields: each SET applied as its control
// applies it, then one line per control group.
int runFieldProps(QStringList arguments, const OpenAnswers &answers)
{
    const QString out = DocArgs::takeOption(arguments, u"-o"_s);
    const qsizetype pageNumber = DocArgs::takePageNumber(arguments);
    const QString select = DocArgs::takeOption(arguments, u"--select"_s);
    // FILE and complete pairs make an odd count: "FILE limit 12" is three words and passes, while
    // "FILE limit" is two and is refused. Testing this before the document is opened keeps a lone
    // word from being dropped unnoticed by the loop below.
    if (pageNumber < 1 || select.isEmpty() || arguments.isEmpty() || arguments.size() % 2 == 0)
        throw DocUsageError{QString::fromUtf8(usage)};
    const OpenedDocument opened = openDocument(arguments.takeFirst(), answers);
    HeadlessEditing editing(opened, pageNumber);
    FieldProperties properties(editing.objects(select));
    // Without this test, a selection holding no form field would go through every step with
    // nothing to act on.
    if (properties.isEmpty())
        throw DocFailure{u"None of the chosen objects is a form field."_s};
    // The styles chosen here are not the user's.
    QTemporaryDir scratch;
    // Declared after the folder that holds its file, so it is destroyed before the folder is
    // removed.
    UserDefaults defaults(scratch.filePath(u"defaults.ini"_s));
    // The pairs run in the order given and each works on what the earlier ones left, so a row
    // number after remove-choice refers to the shortened list.
    for (qsizetype i = 0; i + 1 < arguments.size(); i += 2)
        apply(properties, arguments.at(i), arguments.at(i + 1), defaults);
    printControls(properties.controls());
    if (!out.isEmpty()) {
        // The edited mark is set whether or not a pair changed something, and -o without pairs
        // also saves. Without -o the changes end with the document in memory.
        opened.document->setDocumentEdited(true);
        saveDocument(*opened.document, out);
    }
    return 0;
}

const DocCommand fieldPropsCommand("field-props", usage,
                                   "the form controls of the properties panel over chosen fields, after setting them",
                                   runFieldProps, DocCommand::Needs::Gui);

} // namespace
