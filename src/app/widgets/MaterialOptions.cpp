/*
 * Builds the panel that gives a group's shapes a material, and runs a material's script on them.
 * MakeMaterialOptions gathers the shapes' attributes in one walk, puts the grid of script buttons
 * on top and then adds sliders and checkboxes as the interface level and the gathered values
 * decide. Each button's callback holds the group and the already parsed code, so a click goes
 * straight to ApplyMaterial. That function walks the group afresh and works on the shapes present
 * at the click, whereas the controls stay bound to the shapes found at building.
 */
#include "app/widgets/MaterialOptions.h"

#include "app/base/Shell.h"
#include "app/entities/FiniteGeomEntity.h"
#include "app/entities/GeomEntity.h"
#include "app/scene/Group.h"
#include "app/undo/Snapshot.h"
#include "app/undo/Undoer.h"
#include "app/widgets/AttractTypeSelector.h"
#include "app/widgets/ControlMakers.h"
#include "app/widgets/GroupCheckboxes.h"
#include "app/widgets/IconButton.h"
#include "app/widgets/MassSlider.h"
#include "app/widgets/SeparatorLines.h"
#include "gui/Layout.h"
#include "gui/LookAndFeel.h"
#include "gui/components/AbstractButton.h"
#include "gui/components/Label.h"
#include "gui/components/LabeledSlider.h"
#include "logging/Log.h"
#include "script/Parser.h"
#include "script/Tokenizer.h"
#include "script/TypedAttributes.h"
#include "util/Callback.h"
#include "util/FileSystem.h"

#include <boost/bind/bind.hpp>

#include <algorithm>
#include <exception>
#include <vector>

namespace app
{

namespace
{

const math::real kPictureSize = 64;
const math::Vec4 kWhite(1, 1, 1, 1);
const char* const kPattern = "*.cfg";
// The length of ".cfg", cut off to get the shown name: "steel.cfg" has 9 characters, of which the
// first 5 remain.
const size_t kEndingLength = 4;

using BoolAttribList = gui::MultiAttribCheckbox::AttribList;

// Null when the variable is not a TAttrib<T>. GatherTargets dereferences the attraction, killer
// and immortal results at once, so a shape must carry these with exactly the types asked for.
template <class T>
util::SharedPtr<script::TAttrib<T>> AttribOf(const Entity& entity, const char* name)
{
    return util::SharedPtrDynamicCast<script::TAttrib<T>>(entity.FindVariable(name));
}

// What the panel binds its controls to, gathered in one walk of the group.
struct MaterialTargets
{
    // This list and the friction, restitution, attraction, killer and immortal lists run in
    // parallel: one element per shape, in group order.
    physics::GeomList geoms;
    FloatAttribList friction;
    FloatAttribList restitution;
    FloatAttribList attraction;
    BoolAttribList killer;
    BoolAttribList immortal;
    // Parallel to density and possibly shorter than geoms, since only shapes that are
    // FiniteGeomEntity get into these two.
    std::vector<util::SharedPtr<FiniteGeomEntity>> finite;
    FloatAttribList density;
    bool attracts = false;
    bool flagged = false;
};

MaterialTargets GatherTargets(const Group& group)
{
    MaterialTargets targets;
    for (const EntityPtr& entity : group.m_entities)
    {
        // The group may hold entities that are no shapes; the cast gives null for them and they
        // add nothing to the lists.
        const GeomEntityPtr shape = util::SharedPtrDynamicCast<GeomEntity>(entity);
        if (!shape)
            continue;
        targets.geoms.push_back(shape->GetGeom());
        targets.friction.push_back(AttribOf<float>(*shape, "friction"));
        targets.restitution.push_back(AttribOf<float>(*shape, "restitution"));
        targets.attraction.push_back(AttribOf<float>(*shape, "attraction"));
        targets.killer.push_back(AttribOf<bool>(*shape, "killer"));
        targets.immortal.push_back(AttribOf<bool>(*shape, "immortal"));
        // NaN is no "not attracting" either.
        targets.attracts |= !(targets.attraction.back()->GetValue() == 0);
        targets.flagged |= targets.killer.back()->GetValue() || targets.immortal.back()->GetValue();
        if (const auto finite = util::SharedPtrDynamicCast<FiniteGeomEntity>(entity))
        {
            targets.finite.push_back(finite);
            targets.density.push_back(AttribOf<float>(*finite, "density"));
        }
    }
    return targets;
}

// The script of the file, parsed as scene writers' text is: a failure is thrown, not reported.
script::CodeBlockPtr ReadMaterial(const util::String& path)
{
    script::Parser& parser = *script::Parser::GetInstance();
    const util::String text = util::FileSystem::GetInstance()->ReadTextFile(path);
    return parser.ParseOrThrow(script::Tokenizer::Tokenize(text), parser.GetParseScope());
}

gui::ComponentPtr MakeEntry(const util::String& name, const util::String& picture,
                            const util::CallbackPtr& apply)
{
    const gui::AbstractButtonPtr entry(new gui::AbstractButton());
    entry->SetBorder(gui::LookAndFeel::GetInstance()->GetButtonBorder());
    entry->SetLayout(gui::LayoutPtr(new gui::ListLayout(gui::Layout::Vertical, 0)));
    entry->AddChild(MakeSizedIcon(picture, math::Vec2(kPictureSize, kPictureSize)));
    entry->AddChild(gui::ComponentPtr(new gui::Label(name, kWhite)));
    entry->AddCallback(apply);
    return gui::ComponentPtr(entry.Get());
}

// One entry per file that reads and parses, in listing order; every listed name counts for
// the columns. A name that is the ending alone is no material.
gui::ComponentPtr MakeMaterialGrid(const GroupPtr& group)
{
    const util::String dir = util::FileSystem::GetInstance()->GetMaterialDir();
    util::StringList names = util::FileSystem::GetInstance()->GetFiles(dir, kPattern);
    // Besides dropping a bare ".cfg", this guarantees that the subtraction of kEndingLength from
    // the unsigned size below cannot wrap.
    names.erase(std::remove_if(names.begin(), names.end(),
                               [](const util::String& name)
                               { return name.size() <= kEndingLength; }),
                names.end());
    // The column count is fixed before the files are read: with 8 names of which one fails to
    // parse, the grid has 4 columns and 7 entries.
    const gui::ComponentPtr grid(new gui::Component(
        gui::LayoutPtr(new gui::GridLayout(MaterialColumns(names.size()), 0, 0))));
    for (const util::String& fileName : names)
    {
        // The try block is inside the loop so that one bad file costs only its own entry.
        try
        {
            // Directory and name are joined without a separator, so the directory must end in one.
            const script::CodeBlockPtr code = ReadMaterial(dir + fileName);
            const util::String name = fileName.substr(0, fileName.size() - kEndingLength);
            // The bind stores copies of both shared pointers, which keeps the group and the parsed
            // code alive as long as the callback.
            const util::CallbackPtr apply(
                new util::Callback(boost::bind(&ApplyMaterial, group, code), grid.Get()));
            // The picture has the script's path without the ending: "steel.cfg" goes with "steel"
            // in the same directory.
            grid->AddChild(MakeEntry(name, dir + name, apply));
        }
        catch (const std::exception& e)
        {
            logging::Log(logging::LOG_ERROR,
                         "Error loading material file \"" + fileName + "\": " + e.what());
        }
    }
    return grid;
}

void AddPhysicalControls(const gui::ComponentPtr& panel, const MaterialTargets& targets)
{
    panel->AddChild(gui::ComponentPtr(new HorizontalLine()));
    // Without a finite shape there is no density to bind, so the slider is left out. The unit's
    // last byte, B2, is the superscript two in Latin-1, not in UTF-8.
    if (!targets.density.empty())
        SetSliderUnit(*MakeMultiAttribSlider(panel, "Density", 0.001, 100, targets.density, true),
                      " kg/m\xB2");
    // A MassSlider takes a single shape, so with two or more finite shapes only the density can be
    // set here.
    if (targets.finite.size() == 1)
        SetSliderUnit(*MakeAttribSlider(
                          panel, "Mass",
                          util::SharedPtr<gui::Slider>(new MassSlider(targets.finite[0])), true),
                      " kg");
    MakeMultiAttribSlider(panel, "Friction", 0, 2, targets.friction, false);
    MakeMultiAttribSlider(panel, "Restitution", 0, 1, targets.restitution, false);
}

} // namespace

// The order of the candidates decides: 15 gives 5 although 3 divides it too, 9 gives 3, and 7
// falls through to 4. A count of 0 gives 4, so an empty grid still has columns.
unsigned int MaterialColumns(size_t count)
{
    for (unsigned int columns : {4u, 5u, 3u})
        if (count % columns == 0)
            return columns;
    return 4;
}

gui::ComponentPtr MakeMaterialOptions(const GroupPtr& group)
{
    const MaterialTargets targets = GatherTargets(*group);
    if (targets.geoms.empty())
        return gui::ComponentPtr();
    // Read once, so a later change of level shows only in a newly built panel.
    const int level = GetShell().GetLevel();
    const gui::ComponentPtr panel(
        new gui::Component(gui::LayoutPtr(new gui::ListLayout(gui::Layout::Vertical, 0))));
    panel->AddChild(MakeMaterialGrid(group));
    if (level >= 2)
        AddPhysicalControls(panel, targets);
    // Below level 3 the controls still appear when a shape already attracts, so that a value in
    // effect can be seen and changed.
    if (level >= 3 || targets.attracts)
    {
        MakeMultiAttribSlider(panel, "Attraction", 0.01, 100, targets.attraction, true, 0.0);
        panel->AddChild(gui::ComponentPtr(new AttractTypeSelector(targets.geoms)));
    }
    // The same rule as for attraction; one shape with either flag set brings up both checkboxes.
    if (level >= 3 || targets.flagged)
    {
        MakeDependantCheckbox(panel, "KillerGeom", targets.killer, gui::CheckboxPtr());
        MakeDependantCheckbox(panel, "ImmortalGeom", targets.immortal, gui::CheckboxPtr());
    }
    return panel;
}

// The group's shapes as they were when the click came: the code may change the group.
void ApplyMaterial(const GroupPtr& group, const script::CodeBlockPtr& code)
{
    // Must be taken before any script runs, as it is the state that undoing goes back to.
    const SnapshotPtr before(new Snapshot());
    // A separate list keeps the loop below valid if a script adds or removes entities, and its
    // pointers keep removed shapes alive until their turn.
    std::vector<GeomEntityPtr> shapes;
    for (const EntityPtr& entity : group->m_entities)
        if (const GeomEntityPtr shape = util::SharedPtrDynamicCast<GeomEntity>(entity))
            shapes.push_back(shape);
    script::Parser& parser = *script::Parser::GetInstance();
    bool applied = false;
    for (const GeomEntityPtr& shape : shapes)
    {
        // A shape whose run throws is logged and skipped; the remaining ones still get the
        // material.
        try
        {
            // An error of the code itself the parser reports, and the shape counts.
            parser.Execute(code, shape);
            applied = true;
        }
        catch (const std::exception& e)
        {
            logging::Log(logging::LOG_ERROR, util::String("Failed to set material: ") + e.what());
        }
    }
    // One snapshot covers all shapes, so a single undo reverts the whole click. With no shapes, or
    // when every run threw, no undo step is made.
    if (applied)
        Undoer::GetInstance()->PushSnapshot(before, "UndoMaterial");
}

} // namespace app
