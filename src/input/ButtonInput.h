#pragma once

#include "input/InputListener.h"
#include "util/CallbackSet.h"

#include <cstdint>
#include <set>
#include <vector>

namespace input
{

// A key chord: a few key codes that act as one switch. It turns on when one of its keys goes
// down while the others are held; a plain chord is on while that holds, a toggling one flips
// at each such press. Each change from off to on calls its callbacks. Chords are values; while
// one holds keys its own relay, in the environment's relay host, hands it the key events.
class ButtonInput
{
public:
    // Bit 0 of the flags: presses count only while the simulation runs.
    static constexpr int s_onlyWhileRunning = 1;

    // The chord's listener; it marks no event handled.
    class InputRelay : public InputListener
    {
    public:
        explicit InputRelay(ButtonInput* owner);
        ~InputRelay() override;

        void OnKey(const KeyEvent& event) override;

    private:
        // The chord holds the relay's only strong reference, so it outlives the relay.
        ButtonInput* m_owner;
    };

    // The exclusive or of the key codes; 0 for an empty chord.
    struct Hasher
    {
        uint32_t operator()(const ButtonInput& chord) const;
    };

    explicit ButtonInput(int flags);
    // Takes the source's flags word too, and a relay of its own.
    ButtonInput(const ButtonInput& other);
    ButtonInput& operator=(const ButtonInput& other);
    ~ButtonInput();

    // Keys, toggle and on flags (no callbacks fire) and the callbacks; the flags word stays.
    void Assign(const ButtonInput& other);
    // The keys only.
    void CopyKeys(const ButtonInput& other);

    bool HasKeys() const { return !m_keys.empty(); }
    // The exact code, without modifier mapping.
    bool Contains(int key) const;
    bool IsToggle() const { return m_toggle; }
    // False for an empty chord whatever the flag says.
    bool IsOn() const { return m_on && HasKeys(); }
    // Whether every key is held now (an empty chord counts as held).
    bool IsDown() const;
    int GetFlags() const { return m_flags; }
    std::set<int> GetKeySet() const { return std::set<int>(m_keys.begin(), m_keys.end()); }
    // The key names in order of addition, separated by blanks.
    util::String KeysToString() const;
    // "on toggle a b", "toggle a b" or "a b"; "" for an empty chord.
    util::String ToString() const;

    void SetToggle(bool toggle) { m_toggle = toggle; }
    // Turning on calls the callbacks; turning off calls nothing.
    void SetOn(bool on);
    // A side-specific modifier goes in as the generic one; a key present stays once.
    void AddKey(int key);
    // The chord becomes that one key, plain and off.
    void SetKey(int key);
    // Blank-separated words: "toggle", "on" (which fires the callbacks) and key names; a
    // word that names no key is logged as a warning and skipped.
    void FromString(const util::String& text);
    void AddCallback(const util::CallbackPtr& callback);

    // The chord logic for one key event.
    void OnKey(const KeyEvent& event);

private:
    bool OthersDown(int key) const;
    void RegisterRelay();
    void UnregisterRelay();
    // After Assign or CopyKeys: registered exactly when the source holds keys.
    void FollowRegistration(const ButtonInput& other);

    util::SharedPtr<InputRelay> m_relay;
    int m_flags;
    std::vector<int> m_keys;
    bool m_toggle;
    bool m_on;
    util::CallbackSet m_callbacks;
};

// Equal key sets, whatever the order of addition, and equal toggle flags.
bool operator==(const ButtonInput& a, const ButtonInput& b);
bool operator!=(const ButtonInput& a, const ButtonInput& b);

} // namespace input
