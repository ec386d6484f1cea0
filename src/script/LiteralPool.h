#pragma once

#include "script/Objects.h"

#include <cstdint>
#include <string>
#include <vector>

namespace script
{

// One value for each distinct literal of a text being parsed: the literals that read the same
// hand out the same value, so that running the tree makes no value per literal. A value never
// changes and every run of a literal already hands out the one it made first, so sharing it
// among literals is as invisible as sharing it among runs. Equal numbers are equal bit for
// bit (0.0 and -0.0 stay apart). Past s_maxValues distinct values a literal gets none, and
// makes its own when it first runs.
class LiteralPool
{
public:
    static const size_t s_maxValues = 4096;

    // Null once the pool is full.
    ObjectPtr Get(bool value);
    ObjectPtr Get(int value);
    ObjectPtr Get(float value);
    ObjectPtr Get(const std::string& value);

    // Lets the values and the table's storage go.
    void Clear();
    void Swap(LiteralPool& other);

private:
    struct Slot
    {
        uint64_t hash;
        ObjectPtr value;
    };

    template <class T, class Same> ObjectPtr Find(uint64_t hash, const T& value, Same same);
    void Grow();

    std::vector<Slot> m_slots;
    size_t m_count = 0;
};

} // namespace script
