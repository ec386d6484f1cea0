#pragma once

#include "util/HashSet_Closed.h"

namespace util
{

// Registry of the live objects of T, which derives from ClassTracker<T> (usually not as its
// first base). The set holds the tracker parts' addresses; a visitor reaches each object with
// static_cast<T*>(entry).
template <class T> class ClassTracker
{
public:
    using InstanceSet = HashSet_Closed<ClassTracker<T>*, DefaultHasher>;

    static int GetCount() { return static_cast<int>(s_instances.size()); }

    static InstanceSet s_instances;

protected:
    // A new object's address is in no entry: the one there before left in its destructor.
    ClassTracker() { s_instances.InsertAbsent(this); }
    // A copy is one more live object.
    ClassTracker(const ClassTracker&) { s_instances.InsertAbsent(this); }
    ClassTracker& operator=(const ClassTracker&) { return *this; }

public:
    // Tracked classes also derive from Pointee, whose destructor may throw.
    virtual ~ClassTracker() noexcept(false)
    {
        typename InstanceSet::iterator it = s_instances.find(this);
        if (it != s_instances.end())
            s_instances.erase(it);
    }
};

template <class T> typename ClassTracker<T>::InstanceSet ClassTracker<T>::s_instances;

} // namespace util
