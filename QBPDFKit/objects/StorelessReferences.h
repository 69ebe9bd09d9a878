#pragma once

namespace qbpdf {

// While one lives on a thread, references parsed on that thread are made on their own instead
// of being looked up in their document's store: threads parsing many objects at once then do
// not queue for the store's lock, nor count references to one shared entry, for every
// reference they read. Such a reference finds its target through the store when it is first
// resolved, like any reference to an object nobody asked for yet. The helper threads of a run
// started in one make their references so too (RunContext).
class StorelessReferences
{
public:
    StorelessReferences();
    ~StorelessReferences();
    StorelessReferences(const StorelessReferences &) = delete;
    StorelessReferences &operator=(const StorelessReferences &) = delete;

    static bool active();
};

}
