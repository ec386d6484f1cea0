#pragma once

#include <cstddef>
#include <cstdint>

namespace util
{

// Storage for many small objects made in one burst and mostly dropped together (the syntax
// tree of a configuration). While an arena is open on a thread, the classes that take part
// (VEXO_ARENA_ALLOCATION) take their objects on that thread from large chunks in turn, and a
// chunk goes back when the last object in it dies. An arena's first chunks come from the
// general allocator; a longer burst takes bulk pages (util/BulkMemory.h). Objects may
// outlive the arena; one that stays keeps its whole chunk. Without an open arena, and for
// objects too large for a chunk, the general allocator serves. Arenas nest: the innermost
// one serves. Objects are freed on the thread that made them.
class ChunkArena
{
public:
    ChunkArena();
    ~ChunkArena();
    ChunkArena(const ChunkArena&) = delete;
    ChunkArena& operator=(const ChunkArena&) = delete;

    static void* Allocate(size_t size);
    static void Free(void* memory, size_t size) noexcept;
    // The chunks of this thread that are still held, by an open arena or by live objects.
    static size_t GetChunkCount();

private:
    struct Chunk;

    void StartChunk();
    static void CloseChunk(Chunk* chunk) noexcept;
    static void ReleaseChunk(Chunk* chunk) noexcept;

    Chunk* m_chunk = nullptr;
    size_t m_chunksMade = 0;
    ChunkArena* const m_outer;
};

} // namespace util

// Inside a class: its objects' storage comes from the open util::ChunkArena, if any.
#define VEXO_ARENA_ALLOCATION                                                                      \
    static void* operator new(size_t size)                                                         \
    {                                                                                              \
        return ::util::ChunkArena::Allocate(size);                                                 \
    }                                                                                              \
    static void operator delete(void* memory, size_t size) noexcept                                \
    {                                                                                              \
        ::util::ChunkArena::Free(memory, size);                                                    \
    }
