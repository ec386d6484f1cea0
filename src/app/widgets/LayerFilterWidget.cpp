#include "app/widgets/LayerFilterWidget.h"

namespace app
{

LayerFilterWidget::LayerFilterWidget() : gui::Component(gui::LayoutPtr()) {}

LayerFilterWidget::~LayerFilterWidget() = default;

} // namespace app
