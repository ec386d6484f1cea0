#pragma once

namespace input
{

// Gives the script key bindings their chords: listening button inputs, read with the flags 0,
// behind the key-combination seam of the script layer.
class ChordCombination
{
public:
    // With the input service; until then binding keys fails in script.
    static void InstallReader();
    static void RemoveReader();
};

} // namespace input
