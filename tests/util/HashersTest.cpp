/*
 * Holds the hash functors to fixed 32-bit values and tries them out as container functors. Equal
 * keys must give equal hashes, while unequal keys may share one and are then told apart by their
 * equality. WorkedValues evaluates hashers into a table of rows and compares them with written
 * constants, so a change in factors, wrapping or sign extension shows up.
 * ForeignKeyTypesServeAsKeys then puts the key structs defined here into the closed map and set,
 * with some keys that collide and some that are equal though written differently.
 */
#include "util/Hashers.h"
#include "math/Vector2.h"
#include "util/HashMap_Closed.h"
#include "util/HashSet_Closed.h"
#include "util/Pointee.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace
{

using util::kHashFactor1;
using util::kHashFactor2;
using util::kHashFactor3;

// Key types of other subsystems, laid out and hashed as those subsystems define them.

struct LineID
{
    uint16_t surface;
    uint16_t edge;
    bool operator==(const LineID& o) const { return surface == o.surface && edge == o.edge; }
};
// Each half has its own factor, so swapping surface and edge changes the result for pairs such as
// (1, 2) and (2, 1). For (5, 9) the wrapped products are 0xC441804F and 0x98C7FA49, and their XOR
// is 0x5C867A06.
struct LineIDHasher
{
    uint32_t operator()(const LineID& id) const
    {
        return (uint32_t(id.surface) * kHashFactor1) ^ (uint32_t(id.edge) * kHashFactor2);
    }
};

struct CrossingKey
{
    uint32_t k[4];
    bool operator==(const CrossingKey& o) const { return std::equal(k, k + 4, o.k); }
};
// The first word goes in unscaled and the others are multiplied by one factor each, so the order
// of the words matters. The sum wraps modulo 2^32: for (1, 2, 3, 4) it ends at 0xCFFADBC6.
struct CrossingKeyHasher
{
    uint32_t operator()(const CrossingKey& key) const
    {
        return key.k[0] + key.k[1] * kHashFactor1 + key.k[2] * kHashFactor2 +
               key.k[3] * kHashFactor3;
    }
};

// The hash is the fourth word; only the first three identify the contact.
struct ContactKey
{
    uint32_t words[4];
    ContactKey(uint32_t idA, uint32_t idB, uint32_t feature)
    {
        // Sorting the two ids makes (7, 3) and (3, 7) the same key, with the same words and
        // therefore the same hash.
        words[0] = std::min(idA, idB);
        words[1] = std::max(idA, idB);
        words[2] = feature;
        // Computed once here, so that a lookup only reads it. Code that changes one of the first
        // three words must also renew this one, or the key will be searched for in the wrong
        // buckets.
        words[3] = words[0] * kHashFactor1 + words[1] * kHashFactor2 + feature * kHashFactor3;
    }
};
struct ContactKeyHasher
{
    uint32_t operator()(const ContactKey& key) const { return key.words[3]; }
};
struct ContactKeyEquals
{
    bool operator()(const ContactKey& a, const ContactKey& b) const
    {
        // The fourth word follows from the other three, so comparing it as well could not tell
        // more keys apart.
        return std::equal(a.words, a.words + 3, b.words);
    }
};

using SurfaceList = std::vector<std::vector<math::Vec2>>;
// Looks at the number of contours, the number of points in the first contour, and the x of its
// first two points. Outlines that differ elsewhere, in a y for instance, collide and are separated
// by comparing the whole lists.
struct SurfaceListHasher
{
    uint32_t operator()(const SurfaceList& list) const
    {
        // list[0] below needs at least one contour.
        if (list.empty())
            return 0;
        const std::vector<math::Vec2>& first = list[0];
        // A list with one empty contour gives 1 + 0 = 1, which differs from the 0 of an empty
        // list.
        uint32_t h = uint32_t(list.size()) + uint32_t(first.size()) * kHashFactor3;
        if (!first.empty())
            h = h * kHashFactor1 + util::FloatHashBits(first[0].x);
        if (first.size() >= 2)
            h = h * kHashFactor1 + util::FloatHashBits(first[1].x);
        return h;
    }
};

struct ImagePair
{
    std::string name;
    uint32_t format;
    bool flag;
    uint32_t words[5];
    bool operator==(const ImagePair& o) const
    {
        return name == o.name && format == o.format && flag == o.flag &&
               std::equal(words, words + 5, o.words);
    }
};
struct ImagePairHasher
{
    uint32_t operator()(const ImagePair& p) const
    {
        // The growing shifts keep equal small words from cancelling each other in the XOR. The
        // words 1 to 5 become 1, 8, 0x30, 0x100 and 0x500, which combine to 0x439.
        return (util::DefaultHasher()(p.name) * kHashFactor3) ^ p.format ^ (p.flag ? 0x1337u : 0u) ^
               p.words[0] ^ (p.words[1] << 2) ^ (p.words[2] << 4) ^ (p.words[3] << 6) ^
               (p.words[4] << 8);
    }
};

// A chord is the set of its key codes plus the toggle flag. The codes are kept once each:
// the XOR of a repeated code would give equal chords different hashes.
struct ButtonInput
{
    // Kept in ascending order without repeats. Equality compares the vectors element by element
    // and relies on this.
    std::vector<int> keys;
    bool toggle;
    ButtonInput(std::vector<int> codes, bool toggle_) : keys(std::move(codes)), toggle(toggle_)
    {
        // std::unique removes only neighbouring repeats, so the codes must be sorted first: {2, 1,
        // 1} becomes {1, 1, 2} and then {1, 2}.
        std::sort(keys.begin(), keys.end());
        keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
    }
    bool operator==(const ButtonInput& o) const { return keys == o.keys && toggle == o.toggle; }
    // The toggle flag is left out, so two chords that differ only in it share a hash and are told
    // apart by operator==. XOR gives the same result in any order: 0x61 ^ 0x132 ^ 0x20 = 0x173.
    struct Hasher
    {
        uint32_t operator()(const ButtonInput& chord) const
        {
            uint32_t h = 0;
            for (int key : chord.keys)
                h ^= uint32_t(key);
            return h;
        }
    };
};

TEST(Hashers, WorkedValues)
{
    util::DefaultHasher hash;
    util::CaseInsensitiveHasher caseless;
    const util::SharedPtr<util::Pointee> null;
    struct Row
    {
        const char* name;
        uint32_t hash;
        uint32_t expected;
    };
    // The two pointer rows agree because only the low 32 bits of the address count. The byte 0xE9
    // gives 0xFFFFFFE9 because characters are sign-extended, and lowering leaves 0xC9 as it is.
    // The row with signed factors multiplies them by unsigned numbers, which converts them modulo
    // 2^32 and so yields the same bits as the unsigned factors. The zero row compares two calls,
    // since -0 equals 0 and must hash alike.
    const Row rows[] = {
        {"pointer 0x10", hash(reinterpret_cast<int*>(0x10)), 0xDA6B3430u},
        {"pointer above 32 bits", hash(reinterpret_cast<int*>(0x700000010)), 0xDA6B3430u},
        {"null SharedPtr", hash(null), 0u},
        {"int 1", hash(1), 0x8DA6B343u},
        {"int -1", hash(-1), 0x72594CBDu},
        {"unsigned max", hash(0xFFFFFFFFu), 0x72594CBDu},
        {"\"abc\"", hash(std::string("abc")), 0x3025F862u},
        {"\"\\xE9\"", hash(std::string("\xE9")), 0xFFFFFFE9u},
        {"empty string", hash(std::string()), 0u},
        {"caseless \"ABC\"", caseless("ABC"), 0x3025F862u},
        {"caseless \"\\xE9\"", caseless("\xE9"), 0xFFFFFFE9u},
        {"caseless \"\\xC9\" stays", caseless("\xC9"), 0xFFFFFFC9u},
        {"Vec2i (3, 4)", hash(math::Vec2i(3, 4)), 0x094CFACDu},
        {"Vec2 (1, 2)", hash(math::Vec2(1.0f, 2.0f)), 0x5E800000u},
        {"Vec2 (-1.5, 0.25)", hash(math::Vec2(-1.5f, 0.25f)), 0x4DC00000u},
        {"Vec2 (-0, -0)", hash(math::Vec2(-0.0f, -0.0f)), hash(math::Vec2(0.0f, 0.0f))},
        {"cell (3, 4)", util::CellIDHashFunctor()(math::Vec2i(3, 4)), 0x09A9DF6Bu},
        {"pointer pair", hash(std::make_pair((int*)0x10, (int*)0x20)), 0x7A2F4A30u},
        {"pointer pair folded", hash(std::make_pair((int*)0x10, (int*)0x20)),
         0x10u * 0x0C558E1Du + 0x20u * 0x8DA6B343u},
        {"LineID (5, 9)", LineIDHasher()(LineID{5, 9}), 0x5C867A06u},
        {"crossing (1, 2, 3, 4)", CrossingKeyHasher()(CrossingKey{{1, 2, 3, 4}}), 0xCFFADBC6u},
        {"contact (7, 3, 1)", ContactKeyHasher()(ContactKey(7, 3, 1)), 0x5CAA56AFu},
        {"contact, signed factors", ContactKeyHasher()(ContactKey(3, 7, 1)),
         uint32_t(-1918454973 * 3u - 669632447 * 7u - 887442657 * 1u)},
        {"surfaces, none", SurfaceListHasher()(SurfaceList{}), 0u},
        {"surfaces, empty contour", SurfaceListHasher()(SurfaceList{{}}), 1u},
        {"surfaces, one point", SurfaceListHasher()(SurfaceList{{{-2.5f, 7}}}), 0x5A1C4160u},
        {"surfaces, two contours",
         SurfaceListHasher()(SurfaceList{{{1, 2}, {3, 4}, {5, 6}}, {{0, 0}}}), 0x7146F0D7u},
        {"image pair", ImagePairHasher()(ImagePair{"wood.png", 64, true, {1, 2, 3, 4, 5}}),
         0x70A58116u},
        {"chord", ButtonInput::Hasher()(ButtonInput{{0x61, 0x132, 0x20}, false}), 0x173u},
        {"chord without keys", ButtonInput::Hasher()(ButtonInput{{}, true}), 0u},
    };
    for (const Row& row : rows)
        EXPECT_EQ(row.hash, row.expected) << row.name;
}

TEST(Hashers, SharedPtrHashesLikeItsAddress)
{
    // The address changes from run to run, so the result is compared with the hash of the raw
    // pointer and not with a constant.
    util::SharedPtr<util::Pointee> p(new util::Pointee);
    EXPECT_EQ(util::DefaultHasher()(p), util::DefaultHasher()(p.Get()));
}

TEST(Hashers, CaseInsensitiveEqualsLowersAsciiLettersOnly)
{
    struct Row
    {
        const char* a;
        const char* b;
        bool equal;
    };
    // '@' and '`', like 0xC9 and 0xE9, differ only in the bit that separates upper from lower case
    // letters, yet they are not ASCII letters and must stay different. '[' follows directly after
    // 'Z', so it catches a range that is one too long.
    const Row rows[] = {
        {"Scene", "sCENE", true}, {"abc", "abcd", false},   {"", "", true},
        {"\xC9", "\xE9", false},  {"a[", "A[", true},       {"@", "`", false},
        {"Z", "z", true},         {"a\xE9", "A\xE9", true},
    };
    util::CaseInsensitiveEquals equals;
    util::CaseInsensitiveHasher hash;
    for (const Row& row : rows)
    {
        EXPECT_EQ(equals(row.a, row.b), row.equal) << row.a << " vs " << row.b;
        // A container would miss an equal key whose hash differs, so equality must imply equal
        // hashes. Unequal pairs may collide and are not checked.
        if (row.equal)
        {
            EXPECT_EQ(hash(row.a), hash(row.b)) << row.a << " vs " << row.b;
        }
    }
}

// The key types of other subsystems drop into the containers with their own functors.
TEST(Hashers, ForeignKeyTypesServeAsKeys)
{
    util::HashMap_Closed<ContactKey, int, ContactKeyHasher, ContactKeyEquals> contacts;
    contacts[ContactKey(3, 7, 1)] = 1;
    contacts[ContactKey(7, 3, 2)] = 2;
    // The swapped ids lead to the first entry, whose value becomes 1 + 10 = 11 while the size
    // stays 2.
    contacts[ContactKey(7, 3, 1)] += 10;
    EXPECT_EQ(contacts.size(), 2u);
    EXPECT_EQ((contacts[ContactKey(3, 7, 1)]), 11);

    util::HashMap_Closed<ButtonInput, int, ButtonInput::Hasher> chords;
    chords[ButtonInput{{1, 2}, false}] = 5;
    // This is the first chord again after sorting and removing the repeat, and insert replaces its
    // 5 with 6. The next chord has the same hash but another toggle, so it gets its own entry.
    chords.insert(ButtonInput{{2, 1, 1}, false}, 6);
    chords.insert(ButtonInput{{1, 2}, true}, 7);
    EXPECT_EQ(chords.size(), 2u);
    EXPECT_EQ((chords[ButtonInput{{2, 1}, false}]), 6);

    util::HashMap_Closed<SurfaceList, int, SurfaceListHasher> meshes;
    meshes[SurfaceList{{{1, 2}, {3, 4}}}] = 1;
    meshes[SurfaceList{{{1, 2}, {3, 5}}}] = 2; // same hash, different outline
    meshes[SurfaceList{{{0.0f, 2}, {3, 4}}}] = 3;
    // -0.0f compares equal to 0.0f, so FloatHashBits must give both the same bits or this lookup
    // would miss the entry and add a fourth one.
    EXPECT_EQ((meshes[SurfaceList{{{-0.0f, 2}, {3, 4}}}]), 3);
    EXPECT_EQ(meshes.size(), 3u);

    util::HashMap_Closed<ImagePair, int, ImagePairHasher> textures;
    textures[ImagePair{"wood.png", 64, true, {1, 2, 3, 4, 5}}] = 1;
    textures[ImagePair{"wood.png", 64, false, {1, 2, 3, 4, 5}}] = 2;
    EXPECT_EQ(textures.size(), 2u);
    EXPECT_EQ((textures[ImagePair{"wood.png", 64, true, {1, 2, 3, 4, 5}}]), 1);

    // The third insert repeats the first, while (2, 1) counts as a key of its own.
    util::HashSet_Closed<LineID, LineIDHasher> lines;
    lines.insert(LineID{1, 2});
    lines.insert(LineID{2, 1});
    lines.insert(LineID{1, 2});
    EXPECT_EQ(lines.size(), 2u);

    util::HashSet_Closed<CrossingKey, CrossingKeyHasher> crossings;
    crossings.insert(CrossingKey{{1, 2, 3, 4}});
    EXPECT_TRUE(crossings.find(CrossingKey{{1, 2, 3, 4}}) != crossings.end());
    EXPECT_FALSE(crossings.find(CrossingKey{{4, 3, 2, 1}}) != crossings.end());
}

} // namespace
