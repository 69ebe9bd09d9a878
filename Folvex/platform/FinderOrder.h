#pragma once

#include <QString>

// Compares names as a file manager orders them: case-, width- and composition-insensitive,
// punctuation significant, runs of digits compared by their value ("page 2" before "page 10");
// each name is compared on its first 1024 UTF-16 units. Negative, zero or positive. Any thread.
int compareLikeTheFinder(const QString &a, const QString &b);
