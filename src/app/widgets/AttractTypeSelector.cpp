/*
 * Lets the user see and set one fall-off for a whole list of shapes. The shapes hold the only
 * state that counts: a click writes into them through SetType, and UpdateButtons derives the
 * selection from them, at construction and then in each Update, so changes made elsewhere show as
 * well.
 */
#include "app/widgets/AttractTypeSelector.h"

#include "app/base/Language.h"
#include "app/widgets/Tooltip.h"
#include "gui/components/Label.h"
#include "util/Profiler.h"

namespace app
{

namespace
{

const math::Vec4 kWhite(1, 1, 1, 1);

AttractTypeSelector::RadioButtonPtr MakeButton(const char* key, const gui::RadioGroupPtr& group)
{
    const AttractTypeSelector::RadioButtonPtr button(
        new gui::RadioButton(Language::GetInstance()->Translate(key), group));
    SetTranslatedTooltip(*button, key);
    return button;
}

} // namespace

// The buttons join the group while they are made, so m_group must stay declared before them:
// members are initialised in the order of their declaration.
AttractTypeSelector::AttractTypeSelector(const physics::GeomList& geoms)
    : gui::Component(gui::LayoutPtr(new gui::ListLayout(0, 0))), m_geoms(geoms),
      m_group(new gui::RadioGroup), m_linear(MakeButton("AttractionLinearFalloff", m_group)),
      m_quadratic(MakeButton("AttractionQuadraticFalloff", m_group))
{
    m_linear->AddCallback(
        util::MakeCallback(&AttractTypeSelector::SetType, this, physics::Geom::ATTRACT_LINEAR));
    m_quadratic->AddCallback(
        util::MakeCallback(&AttractTypeSelector::SetType, this, physics::Geom::ATTRACT_QUADRATIC));
    const gui::LabelPtr label(
        new gui::Label(Language::GetInstance()->Translate("AttractionFalloff"), kWhite));
    SetTranslatedTooltip(*label, "AttractionFalloff");
    AddChild(label);
    AddChild(m_linear);
    AddChild(m_quadratic);
    UpdateButtons();
}

AttractTypeSelector::~AttractTypeSelector() = default;

void AttractTypeSelector::Update(math::real dt)
{
    gui::Component::Update(dt);
    UpdateButtons();
}

void AttractTypeSelector::SetType(physics::Geom::AttractType type)
{
    for (const physics::GeomPtr& geom : m_geoms)
        geom->SetAttractType(type);
}

void AttractTypeSelector::UpdateButtons()
{
    const util::ProfileScope scope("AttractTypeSelector::UpdateButtons");
    // Must come before front(), which needs a non-empty list.
    if (m_geoms.empty())
    {
        m_group->Select(nullptr);
        return;
    }
    const physics::Geom::AttractType type = m_geoms.front()->GetAttractType();
    // One differing shape is enough: for linear, quadratic, linear the loop clears the selection
    // at the second and returns.
    for (const physics::GeomPtr& geom : m_geoms)
        if (geom->GetAttractType() != type)
        {
            m_group->Select(nullptr);
            return;
        }
    // Any type other than linear shows as quadratic.
    m_group->Select(type == physics::Geom::ATTRACT_LINEAR ? m_linear.Get() : m_quadratic.Get());
}

} // namespace app
