#pragma once

// Which of the chosen pages an operation keeps; the values are the parity pop-up's indexes.
enum class ApplySelection { allPages = 0, evenPages = 1, oddPage = 2 };

// The pages an operation is to affect: every page, the sidebar's selection, or the pages
// `first` to `last` (1-based, inclusive).
struct PageRange
{
    enum class Kind { all, selection, fromTo };

    static PageRange all() { return {Kind::all, 0, 0}; }
    static PageRange selection() { return {Kind::selection, 0, 0}; }
    static PageRange fromTo(int first, int last) { return {Kind::fromTo, first, last}; }

    bool operator==(const PageRange &) const = default;

    Kind kind = Kind::all;
    int first = 0;
    int last = 0;
};
