#include "app/widgets/InfoLabel.h"

#include "app/widgets/ControlMakers.h"
#include "gui/LookAndFeel.h"
#include "physics/Simulation.h"

namespace app
{

InfoLabel::InfoLabel() : gui::TextBox(util::String())
{
    MakeReadOnly(*this);
    const gui::TextStyle fixed = gui::LookAndFeel::GetInstance()->GetFixedTextStyle();
    SetTextStyle(fixed);
    // A text draws with the font it was made with; the style alone only sizes the glyphs.
    m_text->m_font = fixed.font;
    SetText(util::String());
}

InfoLabel::~InfoLabel() = default;

void InfoLabel::Update(math::real dt)
{
    gui::TextBox::Update(dt);
    SetText(ShownText(physics::Simulation::GetInstance()->GetInfo()));
}

util::String InfoLabel::ShownText(util::String status)
{
    while (!status.empty() && status.back() == '\n')
        status.pop_back();
    return status;
}

} // namespace app
