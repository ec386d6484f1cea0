/*
 * Declares the toolkit's classes and names their shared and weak pointers, so headers can hold
 * these without including the full definitions.
 */
#pragma once

#include "util/Pointee.h"

#include <vector>

// The toolkit's types that other headers only point to.
namespace gui
{

class AbstractRadioButton;
class Border;
class Component;
class Console;
class Label;
// Not the Layout local to FontFormater.cpp, which builds text runs.
class Layout;
class LookAndFeel;
class Text;
class TextBox;
class TextField;

using BorderPtr = util::SharedPtr<Border>;
using ComponentPtr = util::SharedPtr<Component>;
using ComponentWeakPtr = util::WeakPtr<Component>;
using ComponentList = std::vector<ComponentPtr>;
using ConsolePtr = util::SharedPtr<Console>;
using LabelPtr = util::SharedPtr<Label>;
using LayoutPtr = util::SharedPtr<Layout>;
using TextPtr = util::SharedPtr<Text>;
using TextBoxPtr = util::SharedPtr<TextBox>;
using TextFieldPtr = util::SharedPtr<TextField>;

} // namespace gui
