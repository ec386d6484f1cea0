#pragma once

#include "script/Reflected.h"
#include "util/Singleton.h"

namespace script
{

// "Reflection": lets script run further script, from a text or from a file, always in the
// parser's root scope.
class Reflection : public Reflected, public util::Singleton<Reflection>
{
public:
    Reflection();
    ~Reflection() override;

    // The value of the code; an error value when it does not parse or fails.
    ObjectPtr ExecuteCode(const util::String& code);
    // Void once the file ran, an error value when it does not parse; a file found neither
    // under its name nor under the work directory throws. Refused while scene code runs.
    ObjectPtr ExecuteFile(const util::String& fileName);
};

} // namespace script
