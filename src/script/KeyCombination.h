#pragma once

#include "util/Callback.h"
#include "util/String.h"

#include <cstdint>
#include <functional>

namespace script
{

class KeyCombination;

using KeyCombinationPtr = util::SharedPtr<KeyCombination>;

// A key chord as the key bindings see it. The chords themselves live in the input layer,
// above this one, which installs the reader that makes them when its service starts.
class KeyCombination : public util::Pointee
{
public:
    using Reader = std::function<KeyCombinationPtr(const util::String& text)>;

    // Hash and equality of table keys that hold combinations.
    struct Hasher
    {
        uint32_t operator()(const KeyCombinationPtr& combination) const
        {
            return combination->Hash();
        }
    };
    struct Equal
    {
        bool operator()(const KeyCombinationPtr& a, const KeyCombinationPtr& b) const
        {
            return a->Equals(*b);
        }
    };

    ~KeyCombination() override;

    virtual bool HasKeys() const = 0;
    // The text that reads back to the same combination, its state words included.
    virtual util::String ToString() const = 0;
    // The same keys in any order and the same toggle flag; the on state does not count.
    virtual bool Equals(const KeyCombination& other) const = 0;
    virtual uint32_t Hash() const = 0;
    // Called each time the combination turns on.
    virtual void AddCallback(const util::CallbackPtr& callback) = 0;
    // A copy that only names this combination, to find it again; it listens to no keys.
    virtual KeyCombinationPtr CopyName() const = 0;

    // A combination that listens to the keys from now on, read with the flags 0; null while
    // no reader is installed.
    static KeyCombinationPtr Read(const util::String& text);
    // An empty reader takes the installed one away.
    static void SetReader(const Reader& reader);
};

} // namespace script
