#include "app/widgets/SceneFinder.h"

namespace app
{

SceneFinder::SceneFinder(bool import) : gui::Component(gui::LayoutPtr()), m_import(import) {}

SceneFinder::~SceneFinder() = default;

} // namespace app
