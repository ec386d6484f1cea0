/*
 * Checks that a singleton service is built on first use, found again by later calls and, once
 * released, answered with an error instead of being rebuilt. The tests drive it through
 * GetInstance, Create and the static s_instance pointer, where Reset(nullptr) is the release. A
 * release holds for the rest of the process, so each test has a service class of its own and the
 * order of the tests does not matter. ExpectPhoenix checks the error and its log line after a
 * release or a failed construction.
 */
#include "util/Singleton.h"

#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <string>
#include <typeinfo>

namespace testservices
{

// A first base chain with state of its own, so the singleton part sits at an offset.
class ServiceBase : public util::Pointee
{
public:
    int m_payload = 7;
};

class Profiler : public ServiceBase, public util::Singleton<Profiler>
{
public:
    Profiler() { ++s_constructed; }
    static int s_constructed;
};
int Profiler::s_constructed = 0;

// Looks itself up while it is being built and while it dies.
class SelfReferring : public util::Pointee, public util::Singleton<SelfReferring>
{
public:
    // The instance must be registered before this body runs, or the lookup could not return the
    // object still being built.
    SelfReferring() { s_seenInConstructor = GetInstance(); }
    ~SelfReferring() override { s_seenInDestructor = GetInstance(); }
    static SelfReferring* s_seenInConstructor;
    static SelfReferring* s_seenInDestructor;
};
SelfReferring* SelfReferring::s_seenInConstructor = nullptr;
SelfReferring* SelfReferring::s_seenInDestructor = nullptr;

class Failing : public ServiceBase, public util::Singleton<Failing>
{
public:
    // Both bases are complete when this throws, so unwinding has to take back the registration and
    // the object count.
    Failing() { throw BadDataException("Broken libzip.dll!"); }
};

class Shared : public util::Pointee, public util::Singleton<Shared>
{
};

class Held : public util::Pointee, public util::Singleton<Held>
{
};

} // namespace testservices

namespace
{

using testservices::Failing;
using testservices::Held;
using testservices::Profiler;
using testservices::SelfReferring;
using testservices::Shared;

// The error a released service gives, checked with its log line.
template <class T> void ExpectPhoenix(void (*call)())
{
    const std::string message = "Phoenix singleton detected: " + std::string(typeid(T).name());
    testsupport::LogCapture cap;
    try
    {
        call();
        FAIL() << "no Phoenix error for " << typeid(T).name();
    }
    catch (const BadCoderException& e)
    {
        EXPECT_EQ(message, e.what());
    }
    ASSERT_EQ(1u, cap.Entries().size());
    EXPECT_EQ(logging::LOG_WARNING, cap.Entries()[0].level);
    const std::string& text = cap.Entries()[0].text;
    EXPECT_EQ(0u, text.find("Exception thrown: " + message + " from ")) << text;
    // The source named is Create even when the call was GetInstance, which reaches the error
    // through it.
    EXPECT_NE(std::string::npos, text.find("static void util::Singleton<T>::Create() [with T = "))
        << text;
}

TEST(SingletonTest, MadeOnceOnFirstUseAndNeverAgainAfterRelease)
{
    EXPECT_FALSE(Profiler::s_instance);
    Profiler* first = Profiler::GetInstance();
    ASSERT_NE(nullptr, first);
    EXPECT_EQ(first, Profiler::GetInstance());
    Profiler::Create();
    EXPECT_EQ(1, Profiler::s_constructed);
    EXPECT_EQ(first, Profiler::s_instance.Get());
    // The one reference belongs to s_instance; the plain pointers kept here do not count.
    EXPECT_EQ(1, first->GetRefCount());
    // A pointer taken from the singleton part without allowing for its offset would miss this
    // value.
    EXPECT_EQ(7, first->m_payload);

    const int32_t live = util::Pointee::GetCurrentCount();
    Profiler::s_instance.Reset(nullptr);
    EXPECT_EQ(live - 1, util::Pointee::GetCurrentCount());

    // In this name form each part follows its length: 12 letters for testservices, 8 for Profiler.
    EXPECT_STREQ("N12testservices8ProfilerE", typeid(Profiler).name());
    ExpectPhoenix<Profiler>([] { Profiler::GetInstance(); });
    ExpectPhoenix<Profiler>([] { Profiler::Create(); });
    EXPECT_EQ(1, Profiler::s_constructed);
}

TEST(SingletonTest, SecondConstructionFailsTheAssertion)
{
    Shared* live = Shared::GetInstance();
    testsupport::LogCapture cap;
    try
    {
        // The throw comes out of the constructor, so no second object survives, and the registered
        // one must keep its place and its single reference.
        new Shared();
        FAIL() << "a second instance was built";
    }
    catch (const BadCoderException& e)
    {
        EXPECT_NE(std::string::npos, std::string(e.what()).find("\"!s_instance\""));
    }
    EXPECT_EQ(live, Shared::GetInstance());
    EXPECT_EQ(1, live->GetRefCount());
}

// A service still held elsewhere after its release is not handed out again.
TEST(SingletonTest, ReleasedButHeldServiceIsNotHandedOut)
{
    util::SharedPtr<Held> keep = Held::GetInstance();
    // This drops one of two references, so the object lives on in keep while the accessor already
    // refuses it.
    Held::s_instance.Reset(nullptr);
    ASSERT_NE(nullptr, keep.Get());
    ExpectPhoenix<Held>([] { Held::GetInstance(); });
    keep.Reset(nullptr);
}

TEST(SingletonTest, AccessorWorksInsideConstructorAndDestructor)
{
    SelfReferring* service = SelfReferring::GetInstance();
    EXPECT_EQ(service, SelfReferring::s_seenInConstructor);

    testsupport::LogCapture cap;
    // The destructor runs inside this call. Its lookup must still find the dying object without a
    // warning; the same lookup afterwards is an error.
    SelfReferring::s_instance.Reset(nullptr);
    EXPECT_EQ(service, SelfReferring::s_seenInDestructor);
    EXPECT_TRUE(cap.Entries().empty());
    ExpectPhoenix<SelfReferring>([] { SelfReferring::GetInstance(); });
}

TEST(SingletonTest, ThrowingConstructorLeavesTheServiceReleased)
{
    const int32_t live = util::Pointee::GetCurrentCount();
    EXPECT_THROW(Failing::Create(), BadDataException);
    EXPECT_FALSE(Failing::s_instance);
    // The failed attempt counts as the one creation, so the next GetInstance reports the error and
    // does not run the constructor again.
    EXPECT_EQ(1, Failing::s_created);
    EXPECT_EQ(live, util::Pointee::GetCurrentCount());
    ExpectPhoenix<Failing>([] { Failing::GetInstance(); });
}

} // namespace
