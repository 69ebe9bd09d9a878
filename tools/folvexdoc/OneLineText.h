#pragma once

#include <QString>

// Backslashes, line breaks and tabs written as escapes, so that a text stays one column of one
// line.
QString oneLineText(QString text);
