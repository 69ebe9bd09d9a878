#pragma once

#include <QByteArray>
#include <QSizeF>
#include <QStringList>

// What the application draws for a text or choice field: its lines of text, one under the
// other from the top-left corner, in a one-page PDF of the field's size.
QByteArray drawFieldText(QSizeF size, const QStringList &lines);
