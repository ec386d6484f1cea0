/*
 * Builds one panel that edits the controller settings of several shapes together. A single pass
 * over the group picks out the entities of the shape type and gathers their attributes, one list
 * for each setting. Each list then goes to one control, which stands for that setting on the whole
 * selection. The panel itself is started only after the pass has found a shape.
 */
#include "app/widgets/GeomController.h"

#include "app/base/Language.h"
#include "app/entities/FiniteGeomEntity.h"
#include "app/scene/Group.h"
#include "app/widgets/ControlMakers.h"
#include "app/widgets/InputSelectors.h"
#include "gui/Layout.h"
#include "gui/components/Label.h"
#include "gui/components/LabeledSlider.h"
#include "gui/components/MultiAttribCheckbox.h"
#include "script/TypedAttributes.h"

#include <vector>

namespace app
{

namespace
{

const math::Vec4 kWhite(1, 1, 1, 1);
const double kMaxAcc = 20;
// Metres per second squared; the superscript two is the fonts' byte 0xB2.
const char kAccUnit[] = " m/s\xB2";

// The cast is checked at run time, so T has to be the type the entity holds under that name: float
// for the acceleration, bool for the switches.
template <class T>
util::SharedPtr<script::TAttrib<T>> AttribOf(const FiniteGeomEntity& entity, const char* name)
{
    return util::SharedPtrDynamicCast<script::TAttrib<T>>(entity.FindVariable(name));
}

void AddCheckbox(const gui::ComponentPtr& body, const char* key,
                 const gui::MultiAttribCheckbox::AttribList& attribs)
{
    body->AddChild(gui::ComponentPtr(
        new gui::MultiAttribCheckbox(Language::GetInstance()->Translate(key), attribs)));
}

} // namespace

gui::ComponentPtr MakeFiniteGeomController(const GroupPtr& group)
{
    FloatAttribList accs;
    gui::MultiAttribCheckbox::AttribList reverseXY, invertX, invertY;
    std::vector<FiniteGeomEntityPtr> shapes;
    for (const EntityPtr& entity : group->m_entities)
        if (auto* shape = dynamic_cast<FiniteGeomEntity*>(entity.Get()))
        {
            // The lists grow together, so one index means the same shape in each. Entities of
            // other kinds fail the cast above and add nothing: two circles and one entity of
            // another kind give lists of two.
            accs.push_back(AttribOf<float>(*shape, "controllerAcc"));
            reverseXY.push_back(AttribOf<bool>(*shape, "controllerReverseXY"));
            invertX.push_back(AttribOf<bool>(*shape, "controllerInvertX"));
            invertY.push_back(AttribOf<bool>(*shape, "controllerInvertY"));
            shapes.push_back(FiniteGeomEntityPtr(shape));
        }
    // The attribute lists are as long as this one, so a single test covers them too.
    if (shapes.empty())
        return gui::ComponentPtr();

    const gui::ComponentPtr body(
        new gui::Component(gui::LayoutPtr(new gui::ListLayout(gui::Layout::Vertical, 0))));
    // The vertical list shows its children in the order they are added, so the order of these
    // calls is the order on screen.
    body->AddChild(gui::ComponentPtr(
        new gui::Label(Language::GetInstance()->Translate("GeomControllerMenu"), kWhite)));
    body->AddChild(gui::ComponentPtr(new DirSelector(shapes)));
    // The maker is given the body to put the slider in; the returned slider is needed here just to
    // set its unit. Its range is 0 to 20.
    SetSliderUnit(*MakeMultiAttribSlider(body, "GeomControllerAcc", 0, kMaxAcc, accs, false),
                  kAccUnit);
    AddCheckbox(body, "GeomControllerReverseXY", reverseXY);
    AddCheckbox(body, "GeomControllerInvertX", invertX);
    AddCheckbox(body, "GeomControllerInvertY", invertY);
    return body;
}

} // namespace app
