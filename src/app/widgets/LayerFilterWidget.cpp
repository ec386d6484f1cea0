#include "app/widgets/LayerFilterWidget.h"

#include "app/base/Language.h"
#include "app/scene/Scene.h"
#include "app/widgets/GUIComponents.h"
#include "gui/Layout.h"
#include "util/Profiler.h"

namespace app
{

namespace
{

const unsigned int kColumns = 4;
const math::real kColumnSpacing = 2;
const math::real kRowSpacing = 1;

int StateOf(bool on)
{
    return on ? gui::AbstractToggleButton::On : gui::AbstractToggleButton::Off;
}

bool IsOn(const gui::Checkbox& box)
{
    return box.GetState() == gui::AbstractToggleButton::On;
}

} // namespace

// Each box takes its state before it takes the callback, so building writes nothing.
LayerFilterWidget::LayerFilterWidget() : gui::Component(gui::LayoutPtr())
{
    const LayerFilter& filter = Scene::GetInstance()->m_filter;
    const int32_t mask = filter.mask;
    const bool rest = filter.rest;
    const util::CallbackPtr changed = util::MakeCallback(&LayerFilterWidget::OnBoxChanged, this);
    const gui::ComponentPtr grid(new gui::Component(
        gui::LayoutPtr(new gui::GridLayout(kColumns, kColumnSpacing, kRowSpacing))));
    for (int i = 0; i < kLayerCount; ++i)
    {
        const gui::CheckboxPtr box(new gui::Checkbox(util::String(1, char('A' + i))));
        box->SetState(StateOf((mask >> i) & 1));
        box->AddCallback(changed);
        m_boxes.push_back(box);
        grid->AddChild(box);
    }
    m_restBox = gui::CheckboxPtr(new gui::Checkbox(Language::GetInstance()->Translate("None")));
    m_restBox->SetState(StateOf(rest));
    m_restBox->AddCallback(changed);
    grid->AddChild(m_restBox);
    SetListLayout(gui::Layout::Vertical);
    AddLabel(*this, "LayerFilterIntro");
    AddChild(grid);
}

LayerFilterWidget::~LayerFilterWidget() = default;

void LayerFilterWidget::OnBoxChanged()
{
    LayerFilter& filter = Scene::GetInstance()->m_filter;
    int32_t mask = filter.mask;
    for (int i = 0; i < kLayerCount; ++i)
    {
        const int32_t bit = int32_t(1) << i;
        mask = IsOn(*m_boxes[i]) ? mask | bit : mask & ~bit;
    }
    filter.mask = mask;
    filter.rest = IsOn(*m_restBox);
}

// A box that changes here writes every box into the filter while the later ones still show
// the old filter; the filter read first comes back as the last of them is set.
void LayerFilterWidget::Update(math::real dt)
{
    gui::Component::Update(dt);
    const util::ProfileScope profile("LayerFilterWidget::Update");
    const LayerFilter filter = Scene::GetInstance()->m_filter;
    for (int i = 0; i < kLayerCount; ++i)
        m_boxes[i]->SetState(StateOf((filter.mask >> i) & 1));
    m_restBox->SetState(StateOf(filter.rest));
}

} // namespace app
