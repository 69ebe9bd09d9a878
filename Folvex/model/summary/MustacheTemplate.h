#pragma once

#include <QString>
#include <QVariantMap>

// A small subset of Mustache templates, filled from nested maps and lists:
// - {{name}}: the value as text, HTML-escaped (there is no unescaped form);
// - {{#name}}…{{/name}}: once per element of a list, once for a map (its keys come first in
//   lookups), once for any other true or non-empty value, never for a false, empty or missing one;
// - {{^name}}…{{/name}}: only when the section above would not be shown;
// - a dotted name (a.b) looks up `a`, then `b` inside it.
// A name is looked up from the innermost section outwards; a missing one is empty. A section
// left open runs to the end of the template; an unmatched closing tag is dropped.
// Any thread.
class MustacheTemplate
{
public:
    explicit MustacheTemplate(QString text);

    QString render(const QVariantMap &variables) const;

    static QString escapedHTML(const QString &text);

private:
    QString m_text;
};
