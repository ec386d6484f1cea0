#pragma once

#include "ContextMenuFixture.h"
#include "PublishedSceneObjects.h"

#include "app/files/Serializer.h"
#include "app/scene/Group.h"
#include "app/undo/Undoer.h"
#include "gui/components/TextBox.h"

#include <memory>
#include <vector>

namespace apptest
{

// The option panels in the program's English texts, over a scene the test fills, with an
// undo history of the test's own steps.
class PanelTest : public ContextMenuTest
{
protected:
    void SetUp() override
    {
        ContextMenuTest::SetUp();
        renderingtest::ForgetService<app::Undoer>();
        m_published.reset(new PublishedSceneObjects);
    }
    void TearDown() override
    {
        // The reader's tables hold the entities an undo brought back until the next reading.
        app::Serializer::GetInstance()->BeginReading();
        m_published.reset();
        ContextMenuTest::TearDown();
        renderingtest::ForgetService<app::Undoer>();
    }

    static app::GroupPtr GroupOf(const std::vector<app::EntityPtr>& entities)
    {
        const app::GroupPtr group(new app::Group(util::String()));
        for (const app::EntityPtr& entity : entities)
            group->Add(entity);
        return group;
    }
    static util::String TooltipOf(const gui::Component& component)
    {
        const auto* box = dynamic_cast<const gui::TextBox*>(component.GetTooltip().Get());
        return box ? box->GetText() : "(none)";
    }

    // Snapshots name the scene's objects.
    std::unique_ptr<PublishedSceneObjects> m_published;
};

} // namespace apptest
