/*
 * Plays a Wintab driver in memory. The constructor installs Load, Find and Release as the library
 * calls; Find then hands out Info, Open, Close, PacketsGet and QueueSizeSet by name, and these
 * reach the test's object through s_fake. A test describes the driver with a Device, calls
 * MakeTablet so that the service is made against it, queues packets, and afterwards reads the
 * public members to see what was asked. The fake must exist before the tablet is made and outlive
 * it.
 */
#pragma once

#include "input/Tablet.h"
#include "input/Wintab.h"
#include "script/Parser.h"

#include <cstring>
#include <deque>
#include <set>
#include <string>
#include <vector>

namespace testsupport
{

// A tablet driver of the test's own behind the library calls: the entry points are found in
// its table by name, and what the tablet service asks of them is recorded. Only one exists
// at a time.
class FakeWintab
{
public:
    struct Device
    {
        bool loads = true;
        // Entry points the library lacks.
        std::set<std::string> missing;
        bool pressureAxis = true;
        int32_t maxPressure = 1023;
        bool orientationAxes = false;
        bool opens = true;
        // The largest queue size accepted; 0 refuses every size.
        int largestQueue = 724;
    };

    explicit FakeWintab(Device device) : m_device(std::move(device))
    {
        // Set before the calls are installed, since they dereference it unchecked.
        s_fake = this;
        input::wintab::SetLibraryCalls(&kCalls);
    }
    // The tablet made through these calls goes with them.
    ~FakeWintab()
    {
        // The tablet goes first: Close and Release still need s_fake and count into this object.
        ReleaseTablet();
        input::wintab::SetLibraryCalls(nullptr);
        s_fake = nullptr;
    }
    FakeWintab(const FakeWintab&) = delete;
    FakeWintab& operator=(const FakeWintab&) = delete;

    // The tablet service again, made through the calls installed now; the one before it is
    // released first, with everything it holds of its driver.
    static input::Tablet& MakeTablet()
    {
        ReleaseTablet();
        return *input::Tablet::GetInstance();
    }
    static void ReleaseTablet()
    {
        // The tablet is reachable from the script's root scope and from the singleton's pointer,
        // so both are cleared. The variable is looked up before it is removed, because no tablet
        // may have been made yet.
        const script::ReflectedPtr& root = script::Parser::GetInstance()->GetRootScope();
        if (root->HasVariable("Tablet"))
            root->RemoveVariable("Tablet");
        input::Tablet::s_instance = nullptr;
        input::Tablet::s_created = 0;
    }

    // Little-endian, as the driver writes them.
    void Queue(const input::wintab::Packet& packet)
    {
        unsigned char bytes[input::wintab::kPacketSize];
        // The order of the fields is the packet's layout. Seven fields of four bytes make 28,
        // which kPacketSize has to equal, because the whole array is queued.
        const uint32_t fields[7] = {packet.cursor,
                                    uint32_t(packet.x),
                                    uint32_t(packet.y),
                                    packet.pressure,
                                    uint32_t(packet.orientation[0]),
                                    uint32_t(packet.orientation[1]),
                                    uint32_t(packet.orientation[2])};
        // Lowest byte first: a pressure of 1023 (0x3FF) is field 3 and fills bytes 12 to 15 with
        // FF 03 00 00.
        for (size_t i = 0; i < 7; ++i)
            for (size_t b = 0; b < 4; ++b)
                bytes[4 * i + b] = (unsigned char)(fields[i] >> (8 * b));
        m_queue.emplace_back(bytes, bytes + sizeof bytes);
    }
    void QueueAt(int32_t x, int32_t y, uint32_t pressure = 0)
    {
        Queue(input::wintab::Packet{1, x, y, pressure, {0, 0, 0}});
    }

    Device m_device;
    std::deque<std::vector<unsigned char>> m_queue;
    std::string m_loadedName;
    int m_released = 0;
    int m_closed = 0;
    bool m_opened = false;
    input::wintab::LogContext m_openedWith{};
    // Stays -1 until Open is called, which tells "never opened" from an enable of 0.
    int32_t m_enable = -1;
    int m_queueSizesTried = 0;
    // What each WTPacketsGet call was asked for and gave.
    std::vector<int> m_asked;
    std::vector<int> m_given;

private:
    // The address of the one library and of the one context.
    static inline int s_library = 0;
    static inline int s_context = 0;
    static inline FakeWintab* s_fake = nullptr;

    static input::wintab::Context Context()
    {
        return reinterpret_cast<input::wintab::Context>(&s_context);
    }

    static void* Load(const char* fileName)
    {
        s_fake->m_loadedName = fileName;
        return s_fake->m_device.loads ? &s_library : nullptr;
    }
    static void* Find(void* library, const char* name)
    {
        // A foreign handle or a name listed as missing gives null, just as an unknown name does at
        // the end.
        if (library != &s_library || s_fake->m_device.missing.count(name))
            return nullptr;
        // The cast to void* drops the signatures, so each function must keep the parameters and
        // return type that the caller casts it back to.
        static const struct
        {
            const char* name;
            void* function;
        } table[] = {
            {"WTInfoA", reinterpret_cast<void*>(&Info)},
            {"WTOpenA", reinterpret_cast<void*>(&Open)},
            {"WTClose", reinterpret_cast<void*>(&Close)},
            {"WTPacketsGet", reinterpret_cast<void*>(&PacketsGet)},
            {"WTQueueSizeSet", reinterpret_cast<void*>(&QueueSizeSet)},
        };
        for (const auto& entry : table)
            if (std::strcmp(entry.name, name) == 0)
                return entry.function;
        return nullptr;
    }
    static void Release(void* library)
    {
        if (library == &s_library)
            ++s_fake->m_released;
    }

    // Returns the number of bytes written to buffer, or 0 with the buffer untouched when the
    // device lacks what is asked for. The caller's buffer must have room for the whole answer: one
    // Axis, three of them, or a LogContext.
    static uint32_t Info(uint32_t category, uint32_t index, void* buffer)
    {
        const Device& device = s_fake->m_device;
        if (category == input::wintab::kInfoDevices &&
            index == input::wintab::kDeviceNormalPressure && device.pressureAxis)
        {
            const input::wintab::Axis axis = {0, device.maxPressure, 0, 0};
            std::memcpy(buffer, &axis, sizeof axis);
            return sizeof axis;
        }
        if (category == input::wintab::kInfoDevices && index == input::wintab::kDeviceOrientation &&
            device.orientationAxes)
        {
            const input::wintab::Axis axes[3] = {
                {0, 3600, 3, 0}, {-900, 900, 3, 0}, {0, 3600, 3, 0}};
            std::memcpy(buffer, axes, sizeof axes);
            return sizeof axes;
        }
        if (category == input::wintab::kInfoDefaultSystemContext && index == 0)
        {
            // The remaining fields are zero. What the service kept or changed of these values can
            // be read from m_openedWith once it has opened a context.
            input::wintab::LogContext context{};
            std::strcpy(context.name, "Fake system context");
            context.packetData = 0x01FF;
            context.packetMode = 0x0100;
            context.outputExtent[0] = 1280;
            context.outputExtent[1] = 1024;
            std::memcpy(buffer, &context, sizeof context);
            return sizeof context;
        }
        return 0;
    }
    static input::wintab::Context Open(input::wintab::Window, input::wintab::LogContext* context,
                                       int32_t enable)
    {
        // Copied before the outcome is decided, so a refused open can be inspected too.
        s_fake->m_openedWith = *context;
        s_fake->m_enable = enable;
        s_fake->m_opened = s_fake->m_device.opens;
        return s_fake->m_opened ? Context() : nullptr;
    }
    static int32_t Close(input::wintab::Context context)
    {
        // The comparison adds 1 for the fake's own context and 0 for another, while the result is
        // 1 either way.
        s_fake->m_closed += context == Context();
        return 1;
    }
    static int PacketsGet(input::wintab::Context context, int maxPackets, void* buffer)
    {
        // A foreign context returns before the bookkeeping, so it leaves no entry in m_asked or
        // m_given.
        if (context != Context())
            return 0;
        int count = 0;
        auto* bytes = static_cast<unsigned char*>(buffer);
        // Takes the oldest packets first and removes them. With three queued and room for two,
        // successive calls give 2, 1 and 0, and m_given records each of these.
        for (; count < maxPackets && !s_fake->m_queue.empty(); ++count)
        {
            const std::vector<unsigned char>& packet = s_fake->m_queue.front();
            // Packets lie back to back, so the second starts at byte 28. The copy comes before
            // pop_front, which ends the life of the packet referred to.
            std::memcpy(bytes + size_t(count) * packet.size(), packet.data(), packet.size());
            s_fake->m_queue.pop_front();
        }
        s_fake->m_asked.push_back(maxPackets);
        s_fake->m_given.push_back(count);
        return count;
    }
    static int32_t QueueSizeSet(input::wintab::Context context, int size)
    {
        // Refused sizes count as well. With a largestQueue of 724, trying 1024 and then 512 fails
        // once, succeeds once and leaves the count at 2.
        ++s_fake->m_queueSizesTried;
        return context == Context() && size <= s_fake->m_device.largestQueue;
    }

    // Matched to the members of LibraryCalls by position.
    static inline const input::wintab::LibraryCalls kCalls = {&Load, &Find, &Release};
};

} // namespace testsupport
