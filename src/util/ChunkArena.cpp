#include "util/ChunkArena.h"

#include "util/BulkMemory.h"

#include <new>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#define VEXO_POISON(memory, size) ASAN_POISON_MEMORY_REGION(memory, size)
#define VEXO_UNPOISON(memory, size) ASAN_UNPOISON_MEMORY_REGION(memory, size)
#else
#define VEXO_POISON(memory, size) ((void)(memory), (void)(size))
#define VEXO_UNPOISON(memory, size) ((void)(memory), (void)(size))
#endif

namespace util
{

namespace
{

// Every object is preceded by the chunk it came from, null for the general allocator's. The
// objects keep the alignment the general allocator gives: a chunk's blocks start 8 bytes past
// it, so that the header takes 8 bytes of a block and not a whole alignment step.
const size_t kAlignment = 16;
const size_t kHeaderBytes = sizeof(void*);
static_assert(kHeaderBytes < kAlignment, "the header sits in the alignment step before an object");
const size_t kChunkBytes = 64 * 1024;
// Larger objects would leave too much of a chunk unused.
const size_t kLargestObject = kChunkBytes / 16;
// An arena's first chunks are small, so that a short text takes little; past them a burst
// is large and takes whole bulk pages, which it fills with one page fault each.
const size_t kSmallChunks = 16;

size_t RoundUp(size_t size)
{
    return (size + kAlignment - 1) & ~(kAlignment - 1);
}

thread_local ChunkArena* s_open = nullptr;
thread_local size_t s_chunkCount = 0;

} // namespace

struct ChunkArena::Chunk
{
    explicit Chunk(size_t capacity, bool bulk) : capacity(capacity), bulk(bulk) {}

    size_t live = 0;
    size_t used = 0;
    const size_t capacity;
    const bool bulk;
    bool open = true;

    // The first block, kAlignment - kHeaderBytes past an aligned address.
    char* Data() { return reinterpret_cast<char*>(this) + kDataOffset; }
    static const size_t kDataOffset;
};

const size_t ChunkArena::Chunk::kDataOffset = RoundUp(sizeof(Chunk)) + kAlignment - kHeaderBytes;

ChunkArena::ChunkArena() : m_outer(s_open)
{
    s_open = this;
}

ChunkArena::~ChunkArena()
{
    s_open = m_outer;
    if (m_chunk)
        CloseChunk(m_chunk);
}

void* ChunkArena::Allocate(size_t size)
{
    ChunkArena* const arena = s_open;
    if (!arena || size > kLargestObject)
    {
        char* const block = static_cast<char*>(::operator new(kAlignment + size));
        *reinterpret_cast<Chunk**>(block + kAlignment - kHeaderBytes) = nullptr;
        return block + kAlignment;
    }
    const size_t bytes = RoundUp(kHeaderBytes + size);
    if (!arena->m_chunk || arena->m_chunk->used + bytes > arena->m_chunk->capacity)
        arena->StartChunk();
    Chunk* const chunk = arena->m_chunk;
    char* const block = chunk->Data() + chunk->used;
    chunk->used += bytes;
    ++chunk->live;
    *reinterpret_cast<Chunk**>(block) = chunk;
    return block + kHeaderBytes;
}

// A freed object's storage is never handed out again; only its chunk goes back.
void ChunkArena::Free(void* memory, size_t size) noexcept
{
    if (!memory)
        return;
    char* const block = static_cast<char*>(memory) - kHeaderBytes;
    Chunk* const chunk = *reinterpret_cast<Chunk**>(block);
    if (!chunk)
    {
        ::operator delete(static_cast<char*>(memory) - kAlignment);
        return;
    }
    VEXO_POISON(memory, size);
    if (--chunk->live == 0 && !chunk->open)
        ReleaseChunk(chunk);
}

size_t ChunkArena::GetChunkCount()
{
    return s_chunkCount;
}

void ChunkArena::StartChunk()
{
    const bool bulk = m_chunksMade >= kSmallChunks;
    void* const memory =
        bulk ? AllocateBulk(kBulkPageBytes) : ::operator new(Chunk::kDataOffset + kChunkBytes);
    Chunk* const chunk =
        new (memory) Chunk(bulk ? kBulkPageBytes - Chunk::kDataOffset : kChunkBytes, bulk);
    ++m_chunksMade;
    ++s_chunkCount;
    if (m_chunk)
        CloseChunk(m_chunk);
    m_chunk = chunk;
}

void ChunkArena::CloseChunk(Chunk* chunk) noexcept
{
    chunk->open = false;
    if (chunk->live == 0)
        ReleaseChunk(chunk);
}

void ChunkArena::ReleaseChunk(Chunk* chunk) noexcept
{
    VEXO_UNPOISON(chunk->Data(), chunk->used);
    const bool bulk = chunk->bulk;
    chunk->~Chunk();
    if (bulk)
        FreeBulk(chunk, kBulkPageBytes);
    else
        ::operator delete(chunk);
    --s_chunkCount;
}

} // namespace util
