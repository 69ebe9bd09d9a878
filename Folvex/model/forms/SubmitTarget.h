#pragma once

#include <QString>

class QBPDFAnnotationWidgetButtonSubmit;

// Where a submit button sends its form, as the submit sheet shows it: an e-mail address or a
// URL, with the two private options (include the PDF, include the document ID and title).
// Widget-free.
struct SubmitTarget
{
    enum class Type { none = 0, email = 1, url = 2 };
    // The button's private flags.
    static constexpr quint64 kIncludePdf = 1;
    static constexpr quint64 kInstructionsPage = 2;
    static constexpr quint64 kIncludeIDTitle = 4;

    Type type = Type::none;
    QString email;
    QString url;
    bool includePdf = false;
    bool includeIDTitle = false;

    // The sheet's fields for a button's address: a "mailto:" address goes to the e-mail field,
    // any other to the URL field; without an address `last` (the sheet's last contents) stays.
    static SubmitTarget of(const QString &submitURL, quint64 privateFlags, const SubmitTarget &last);
    // The button's new address: "mailto:" and the address for e-mail, else the URL field's text.
    QString target() const;
    // The instructions page always, with the options chosen.
    quint64 privateFlags() const;
    // Gives `button` its submit action to this target, with these options.
    void applyTo(QBPDFAnnotationWidgetButtonSubmit &button) const;
};
