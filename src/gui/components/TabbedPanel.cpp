/*
 * Shows one page at a time under a bar of radio headers. AddTab stores each header with its page
 * and gives the header a callback bound to that page; the callback runs ShowPage, which swaps the
 * single child of the page area. The headers made from a name share m_group, whose selection sets
 * their brightness.
 */
#include "gui/components/TabbedPanel.h"

#include "gui/LookAndFeel.h"
#include "gui/components/Label.h"

namespace gui
{

namespace
{

const math::real kHeaderSpacing = 4;
const float kUnselectedBrightness = 0.6f;

} // namespace

// The group tells only the base while the header is being made, so it sets its look itself.
TabbedPanel::LabeledRadioButton::LabeledRadioButton(const util::String& text,
                                                    const RadioGroupPtr& group)
    : AbstractRadioButton(group)
{
    SetListLayout(Layout::FitContent);
    AddChild(ComponentPtr(new Label(text, math::Vec4(1, 1, 1, 1))));
    UpdateLook();
}

void TabbedPanel::LabeledRadioButton::OnSelected()
{
    UpdateLook();
}

void TabbedPanel::LabeledRadioButton::OnDeselected()
{
    UpdateLook();
}

void TabbedPanel::LabeledRadioButton::UpdateLook()
{
    const float v = IsSelected() ? 1 : kUnselectedBrightness;
    SetColor(math::Vec4(v, v, v, 1));
}

TabbedPanel::TabbedPanel()
    : Component(LayoutPtr()),
      m_tabBar(new Component(LayoutPtr(new ListLayout(Layout::FitContent, kHeaderSpacing)))),
      m_pageArea(new Component(LayoutPtr(new ListLayout(Layout::Vertical | Layout::FitContent, 0))))
{
    SetListLayout(Layout::Vertical | Layout::FitContent);
    AddChild(m_tabBar);
    AddChild(m_pageArea);
    m_tabBar->SetBorder(LookAndFeel::GetInstance()->GetTextBoxBorder());
    m_tabBar->OnResize();
    // Must exist before the first AddTab by name, which hands it to the new header.
    m_group = RadioGroupPtr(new RadioGroup);
}

TabbedPanel::~TabbedPanel() = default;

void TabbedPanel::AddTab(const util::String& name, const ComponentPtr& page)
{
    AddTab(util::SharedPtr<AbstractRadioButton>(new LabeledRadioButton(name, m_group)), page);
}

void TabbedPanel::AddTab(const util::SharedPtr<AbstractRadioButton>& header,
                         const ComponentPtr& page)
{
    m_tabs.emplace_back(header, page);
    m_tabBar->AddChild(header);
    header->AddCallback(util::MakeCallback(&TabbedPanel::ShowPage, this, page));
    // The first page goes in without a click; later ones wait in m_tabs until their header calls
    // ShowPage.
    if (m_pageArea->GetChildren().empty())
        m_pageArea->AddChild(page);
}

// The header's click has already selected it, so its look and the page change together.
void TabbedPanel::ShowPage(ComponentPtr page)
{
    // The page is taken by value, so it stays alive here even when it is the one being removed.
    m_pageArea->RemoveAllChildren();
    m_pageArea->AddChild(page);
}

} // namespace gui
