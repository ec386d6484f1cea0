#pragma once

#include <cstddef>
#include <cstdint>

// The part of the Wintab tablet driver interface that the tablet service uses, laid out as
// the driver lays it out: its LONG, UINT, DWORD, BOOL and FIX32 are all 32 bits wide.
namespace input::wintab
{

// The driver's context handle; only ever pointed to.
struct ContextRecord;
using Context = ContextRecord*;
using Window = void*;

// Information categories and indices of WTInfoA.
const uint32_t kInfoDefaultSystemContext = 4;
const uint32_t kInfoDevices = 100;
const uint32_t kDeviceNormalPressure = 15;
const uint32_t kDeviceOrientation = 17;

// Bits of a context's packet-data mask; a packet holds the selected fields in bit order.
const uint32_t kPacketCursor = 0x0020;
const uint32_t kPacketX = 0x0080;
const uint32_t kPacketY = 0x0100;
const uint32_t kPacketNormalPressure = 0x0400;
const uint32_t kPacketOrientation = 0x1000;

// What the tablet service opens its context for: every field absolute.
const uint32_t kPacketData =
    kPacketCursor | kPacketX | kPacketY | kPacketNormalPressure | kPacketOrientation;
const size_t kPacketSize = 28;

struct Packet
{
    // Which pen end or puck.
    uint32_t cursor;
    // Screen pixels, y counted from the bottom.
    int32_t x;
    int32_t y;
    uint32_t pressure;
    // Azimuth, altitude and twist.
    int32_t orientation[3];
};

// One packet of kPacketData from the driver's buffer, field by field, little-endian.
Packet ReadPacket(const unsigned char* bytes);

// The range of one device axis.
struct Axis
{
    int32_t minimum;
    int32_t maximum;
    uint32_t units;
    // Fixed point, 16 bits before the point.
    uint32_t resolution;
};

// The description a context is opened with.
struct LogContext
{
    char name[40];
    uint32_t options;
    uint32_t status;
    uint32_t locks;
    uint32_t messageBase;
    uint32_t device;
    uint32_t packetRate;
    uint32_t packetData;
    // Bits of the fields reported relative to the previous packet.
    uint32_t packetMode;
    uint32_t moveMask;
    uint32_t buttonDownMask;
    uint32_t buttonUpMask;
    int32_t inputOrigin[3];
    int32_t inputExtent[3];
    int32_t outputOrigin[3];
    int32_t outputExtent[3];
    uint32_t sensitivity[3];
    int32_t systemMode;
    int32_t systemOrigin[2];
    int32_t systemExtent[2];
    uint32_t systemSensitivity[2];
};

static_assert(sizeof(Axis) == 16, "the driver's axis record is 16 bytes");
static_assert(sizeof(LogContext) == 172, "the driver's context record is 172 bytes");

// The entry points, found by name in the driver library.
using InfoFunction = uint32_t (*)(uint32_t category, uint32_t index, void* buffer);
using OpenFunction = Context (*)(Window window, LogContext* description, int32_t enable);
using CloseFunction = int32_t (*)(Context context);
using PacketsGetFunction = int (*)(Context context, int maxPackets, void* buffer);
using QueueSizeSetFunction = int32_t (*)(Context context, int size);

// How the driver library is loaded, its entry points found and the library freed: by
// default through util::DynamicLibrary; tests put a table of their own in its place.
struct LibraryCalls
{
    // Null when the library cannot be loaded.
    void* (*load)(const char* fileName);
    // Null when the library lacks the function.
    void* (*find)(void* library, const char* name);
    void (*release)(void* library);
};

const LibraryCalls& GetLibraryCalls();
// nullptr restores the run-time loader; a library already loaded is freed by the table that
// loaded it.
void SetLibraryCalls(const LibraryCalls* calls);

} // namespace input::wintab
