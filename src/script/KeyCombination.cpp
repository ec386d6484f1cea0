/*
 * Holds one process-wide reader, through which Read makes its chords and which SetReader replaces.
 */
#include "script/KeyCombination.h"

namespace script
{

namespace
{

KeyCombination::Reader& InstalledReader()
{
    // Constructed on first use, so a reader may be installed even during static initialisation.
    static KeyCombination::Reader s_reader;
    return s_reader;
}

} // namespace

KeyCombination::~KeyCombination() = default;

KeyCombinationPtr KeyCombination::Read(const util::String& text)
{
    const Reader& reader = InstalledReader();
    return reader ? reader(text) : KeyCombinationPtr();
}

void KeyCombination::SetReader(const Reader& reader)
{
    InstalledReader() = reader;
}

} // namespace script
