#include "input/ChordCombination.h"

#include "input/ButtonInput.h"
#include "script/KeyCombination.h"

namespace input
{

namespace
{

// What identifies a chord for the bindings: its key set and toggle flag.
class Chord : public script::KeyCombination
{
public:
    virtual std::set<int> GetKeySet() const = 0;
    virtual bool IsToggle() const = 0;

    bool Equals(const KeyCombination& other) const override
    {
        const Chord* chord = dynamic_cast<const Chord*>(&other);
        CODE_ASSERT(chord);
        return IsToggle() == chord->IsToggle() && GetKeySet() == chord->GetKeySet();
    }

    // The exclusive or of the codes, as ButtonInput::Hasher: a set holds each code once.
    uint32_t Hash() const override
    {
        uint32_t hash = 0;
        for (int key : GetKeySet())
            hash ^= static_cast<uint32_t>(key);
        return hash;
    }
};

// A snapshot that names a chord and listens to nothing.
class ChordName : public Chord
{
public:
    explicit ChordName(const ButtonInput& chord)
        : m_keySet(chord.GetKeySet()), m_toggle(chord.IsToggle()), m_text(chord.ToString())
    {
    }

    std::set<int> GetKeySet() const override { return m_keySet; }
    bool IsToggle() const override { return m_toggle; }
    bool HasKeys() const override { return !m_keySet.empty(); }
    util::String ToString() const override { return m_text; }
    void AddCallback(const util::CallbackPtr&) override
    {
        CODE_ASSERT(!"a chord's name never fires");
    }
    script::KeyCombinationPtr CopyName() const override
    {
        return script::KeyCombinationPtr(new ChordName(*this));
    }

private:
    const std::set<int> m_keySet;
    const bool m_toggle;
    const util::String m_text;
};

// A chord that listens to the keys for as long as it lives.
class ListeningChord : public Chord
{
public:
    explicit ListeningChord(const util::String& text) : m_chord(0) { m_chord.FromString(text); }

    std::set<int> GetKeySet() const override { return m_chord.GetKeySet(); }
    bool IsToggle() const override { return m_chord.IsToggle(); }
    bool HasKeys() const override { return m_chord.HasKeys(); }
    util::String ToString() const override { return m_chord.ToString(); }
    void AddCallback(const util::CallbackPtr& callback) override { m_chord.AddCallback(callback); }
    script::KeyCombinationPtr CopyName() const override
    {
        return script::KeyCombinationPtr(new ChordName(m_chord));
    }

private:
    ButtonInput m_chord;
};

script::KeyCombinationPtr ReadChord(const util::String& text)
{
    return script::KeyCombinationPtr(new ListeningChord(text));
}

} // namespace

void ChordCombination::InstallReader()
{
    script::KeyCombination::SetReader(&ReadChord);
}

void ChordCombination::RemoveReader()
{
    script::KeyCombination::SetReader(script::KeyCombination::Reader());
}

} // namespace input
