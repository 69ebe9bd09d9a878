#pragma once

#include <QString>

// The application's own readings and rewritings of strings, used wherever a stored or typed text
// is taken as a flag, a hexadecimal number or a template.
namespace RZNSStringExtensions {

bool isEqualToStringIgnoreCase(const QString &string, const QString &other);
// A carriage return or a line feed anywhere.
bool containsCR(const QString &string);
// Every occurrence of `target` (literal, case-sensitive) replaced left to right; the search goes
// on behind each inserted text, so a replacement holding the target is not replaced again.
QString stringByReplacing(const QString &string, const QString &target, const QString &replacement);
// True only for "yes" and "true" in any case; "1", "y" and "on" are false. Stored defaults are
// written with these two words.
bool boolValue(const QString &string);
QString trim(const QString &string);
// The digits 0-9, A-F, a-f read as one number, each shifting the value four bits left (of more
// than 16 digits the last 16 count); the empty string is 0 and any other character makes it all
// ones.
quint64 longValueFromHex(const QString &string);

} // namespace RZNSStringExtensions
