#pragma once

#include "script/Parser.h"
#include "script/Reflected.h"

#include <initializer_list>
#include <vector>

namespace testsupport
{

// Publishes, as start-up does, each object the parser's root does not hold yet under its
// name; returns the names published, for the caller to take back. Header only, so fuzz
// targets use it without gtest.
inline std::vector<util::String> PublishMissing(std::initializer_list<script::ReflectedPtr> objects)
{
    const script::ReflectedPtr root = script::Parser::GetInstance()->GetRootScope();
    std::vector<util::String> published;
    for (const script::ReflectedPtr& object : objects)
        if (!root->HasVariable(object->GetReflectedName()))
        {
            script::Reflected::Publish(object);
            published.push_back(object->GetReflectedName());
        }
    return published;
}

} // namespace testsupport
