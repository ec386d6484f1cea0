/*
 * Decodes raw tablet packets and supplies the calls that load the driver library. The loader
 * functions pass a util::DynamicLibrary around as an opaque pointer, and another table can replace
 * them.
 */
#include "input/Wintab.h"

#include "util/DynamicLibrary.h"

namespace input::wintab
{

namespace
{

// Where each field of a kPacketData packet starts: the selected fields in bit order.
const size_t kCursorAt = 0;
const size_t kXAt = 4;
const size_t kYAt = 8;
const size_t kPressureAt = 12;
const size_t kOrientationAt = 16;

// The offsets hold for this selection only: another field in kPacketData would shift those after
// it.
static_assert(kPacketData == 0x15A0, "cursor, x, y, normal pressure and orientation");
static_assert(kOrientationAt + 3 * 4 == kPacketSize, "five fields of 4, 4, 4, 4 and 12 bytes");

uint32_t ReadUnsigned(const unsigned char* bytes)
{
    // Lowest byte first: 0x34, 0x12, 0, 0 gives 0x1234. Each byte is widened before its shift, as
    // a plain int could overflow at 24 bits.
    return uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 |
           uint32_t(bytes[3]) << 24;
}

int32_t ReadSigned(const unsigned char* bytes)
{
    return int32_t(ReadUnsigned(bytes));
}

void* LoadLibrary(const char* fileName)
{
    util::DynamicLibrary* library = new util::DynamicLibrary(fileName);
    if (library->IsLoaded())
        return library;
    // The caller gets null and so has nothing to release; the failed object must go here.
    delete library;
    return nullptr;
}

void* FindFunction(void* library, const char* name)
{
    return static_cast<util::DynamicLibrary*>(library)->FindFunction(name);
}

void FreeLibrary(void* library)
{
    // The cast back to the real type is what makes delete run the destructor.
    delete static_cast<util::DynamicLibrary*>(library);
}

const LibraryCalls s_loaderCalls = {&LoadLibrary, &FindFunction, &FreeLibrary};
const LibraryCalls* s_calls = &s_loaderCalls;

} // namespace

Packet ReadPacket(const unsigned char* bytes)
{
    Packet packet;
    packet.cursor = ReadUnsigned(bytes + kCursorAt);
    packet.x = ReadSigned(bytes + kXAt);
    packet.y = ReadSigned(bytes + kYAt);
    packet.pressure = ReadUnsigned(bytes + kPressureAt);
    for (int i = 0; i < 3; ++i)
        packet.orientation[i] = ReadSigned(bytes + kOrientationAt + 4 * size_t(i));
    return packet;
}

const LibraryCalls& GetLibraryCalls()
{
    return *s_calls;
}

void SetLibraryCalls(const LibraryCalls* calls)
{
    s_calls = calls ? calls : &s_loaderCalls;
}

} // namespace input::wintab
