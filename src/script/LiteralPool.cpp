#include "script/LiteralPool.h"

#include <cstring>
#include <functional>
#include <string_view>
#include <utility>

namespace script
{

namespace
{

// The kind in the top bits keeps the number 1 apart from the bits of 1.0. Mixed down to the
// low bits, which pick the slot: the reals of a text often differ only in their high bits.
// No hash is 0, which marks a free slot.
uint64_t HashNumber(uint32_t kind, uint32_t bits)
{
    uint64_t x = uint64_t(kind) << 32 | bits;
    x = (x ^ (x >> 33)) * 0xFF51AFD7ED558CCDull;
    x = (x ^ (x >> 33)) * 0xC4CEB9FE1A85EC53ull;
    return (x ^ (x >> 33)) | 1;
}

uint32_t FloatBits(float value)
{
    uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

const size_t kFirstSlots = 64;

} // namespace

ObjectPtr LiteralPool::Get(bool value)
{
    return Find(HashNumber(KIND_BOOL, value ? 1 : 0), value, [](bool a, bool b) { return a == b; });
}

ObjectPtr LiteralPool::Get(int value)
{
    return Find(HashNumber(KIND_INT, uint32_t(value)), value, [](int a, int b) { return a == b; });
}

ObjectPtr LiteralPool::Get(float value)
{
    return Find(HashNumber(KIND_FLOAT, FloatBits(value)), value,
                [](float a, float b) { return FloatBits(a) == FloatBits(b); });
}

ObjectPtr LiteralPool::Get(const std::string& value)
{
    return Find(std::hash<std::string_view>()(value) | 1, value,
                [](const std::string& a, const std::string& b) { return a == b; });
}

// Linear probing in a table kept at most half full.
template <class T, class Same> ObjectPtr LiteralPool::Find(uint64_t hash, const T& value, Same same)
{
    if (m_slots.empty())
        m_slots.resize(kFirstSlots);
    const size_t mask = m_slots.size() - 1;
    for (size_t i = size_t(hash) & mask;; i = (i + 1) & mask)
    {
        Slot& slot = m_slots[i];
        if (slot.hash == 0)
            break;
        if (slot.hash != hash || !slot.value->IsKind(ValueKind<T>()))
            continue;
        if (same(static_cast<const Value<T>&>(*slot.value).GetValue(), value))
            return slot.value;
    }
    if (m_count >= s_maxValues)
        return ObjectPtr();
    if (2 * (m_count + 1) > m_slots.size())
        Grow();
    ObjectPtr made(new Value<T>(value));
    const size_t newMask = m_slots.size() - 1;
    size_t i = size_t(hash) & newMask;
    while (m_slots[i].hash != 0)
        i = (i + 1) & newMask;
    m_slots[i] = Slot{hash, made};
    ++m_count;
    return made;
}

void LiteralPool::Grow()
{
    std::vector<Slot> old(m_slots.size() * 2);
    old.swap(m_slots);
    const size_t mask = m_slots.size() - 1;
    for (Slot& slot : old)
    {
        if (slot.hash == 0)
            continue;
        size_t i = size_t(slot.hash) & mask;
        while (m_slots[i].hash != 0)
            i = (i + 1) & mask;
        m_slots[i] = std::move(slot);
    }
}

void LiteralPool::Clear()
{
    std::vector<Slot>().swap(m_slots);
    m_count = 0;
}

void LiteralPool::Swap(LiteralPool& other)
{
    m_slots.swap(other.m_slots);
    std::swap(m_count, other.m_count);
}

} // namespace script
