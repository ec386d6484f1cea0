#include "util/Pointee.h"

namespace util
{

std::atomic<int32_t> Pointee::s_currentCount{0};
int32_t Pointee::s_totalCount = 0;

Pointee::Pointee() : m_refCount(0)
{
    ++s_currentCount;
}

Pointee::Pointee(const Pointee&) : Pointee() {}

Pointee::~Pointee() noexcept(false)
{
    // By position, with the end read anew after each call; every observer is told even
    // when one before it throws, or later weak handles would point at freed memory.
    for (size_t i = 0; i < m_observers.size(); ++i)
    {
        try
        {
            m_observers[i]->OnPointeeDeath(this);
        }
        catch (...)
        {
            logging::Log(logging::LOG_WARNING, "Exception caught from OnPointeeDeath loop");
        }
    }
    --s_currentCount;
}

void Pointee::AddObserver(PointeeObserver* observer) const
{
    m_observers.push_back(observer);
}

void Pointee::RemoveObserver(PointeeObserver* observer) const
{
    PointeeObserver** where = m_observers.begin();
    while (where != m_observers.end() && *where != observer)
        ++where;
    m_observers.erase(where);
}

void Pointee::Release() const
{
    if (--m_refCount == 0)
        SafeDelete<Pointee>(this);
}

} // namespace util
