#include "input/Tablet.h"

namespace input
{

Tablet::Tablet() : m_hasTablet(false), m_penButton(false) {}

Tablet::~Tablet() = default;

} // namespace input
