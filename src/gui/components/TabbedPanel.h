#pragma once

#include "gui/components/AbstractRadioButton.h"
#include "util/String.h"

#include <utility>
#include <vector>

namespace gui
{

// Pages under a row of tab headers; clicking a header shows its page. Pages not on show
// keep their state.
class TabbedPanel : public Component
{
public:
    // A tab header: a label, at full brightness while selected and at 60 % otherwise.
    class LabeledRadioButton : public AbstractRadioButton
    {
    public:
        LabeledRadioButton(const util::String& text, const RadioGroupPtr& group);

        void OnSelected() override;
        void OnDeselected() override;

    private:
        void UpdateLook();
    };

    TabbedPanel();
    ~TabbedPanel() override;

    void AddTab(const util::String& name, const ComponentPtr& page);
    // The first tab's page shows from the start.
    void AddTab(const util::SharedPtr<AbstractRadioButton>& header, const ComponentPtr& page);
    void ShowPage(ComponentPtr page);

    const RadioGroupPtr& GetGroup() const { return m_group; }
    const ComponentPtr& GetTabBar() const { return m_tabBar; }
    const ComponentPtr& GetPageArea() const { return m_pageArea; }

private:
    RadioGroupPtr m_group;
    ComponentPtr m_tabBar;
    ComponentPtr m_pageArea;
    // Every tab in the order added; holds the pages not on show.
    std::vector<std::pair<util::SharedPtr<AbstractButton>, ComponentPtr>> m_tabs;
};

} // namespace gui
