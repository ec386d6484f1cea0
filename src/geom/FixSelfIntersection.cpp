#include "geom/Intersection.h"
#include "geom/Poly.h"

namespace
{

using math::real;
using math::Vec2;
using math::Vec2List;

constexpr int kMaxPasses = 32;

real OpenLength(const Vec2List& points)
{
    real length = 0;
    for (size_t i = 0; i + 1 < points.size(); ++i)
        length += (points[i + 1] - points[i]).Length();
    return length;
}

} // namespace

namespace geom
{

bool FixSelfIntersectionPass(const Vec2List& in, bool closed, Vec2List& out, bool& cut)
{
    const size_t n = in.size();
    if (n < 3)
        return true;
    const real length = OpenLength(in);
    const real gap = (in[n - 1] - in[0]).Length();
    // A wide gap means the user drew an open stroke, not a shape.
    if (closed && !cut && gap > 0.15f * length)
        return true;

    out.push_back(in[0]);
    bool changed = false;
    size_t i = 0;
    while (i < n - 1)
    {
        const Vec2 p = out.back();
        const Vec2 q = in[i + 1];
        size_t e = 0;
        real edgeParam = 0, segmentParam = 0;
        if (!FindFirstIntersection(in, closed, i + 2, p, q, &e, edgeParam, segmentParam))
        {
            out.push_back(q);
            ++i;
            continue;
        }
        // Walk the loop back from the crossing edge, which untwists it.
        const Vec2 x = math::Lerp(p, q, segmentParam);
        const size_t loopStart = out.size();
        out.push_back(x);
        real loopLength = 0;
        Vec2 previous = x;
        for (size_t j = e; j >= i + 1; --j)
        {
            out.push_back(in[j]);
            loopLength += (in[j] - previous).Length();
            previous = in[j];
        }
        loopLength += (x - in[i + 1]).Length();
        // A short rest beside a gap it could have closed is overshoot: the loop is the shape.
        const real rest = length - loopLength;
        if (rest * 0.25f <= gap && rest < 0.5f * length)
        {
            out.erase(out.begin(), out.begin() + loopStart);
            cut = true;
            return true;
        }
        out.push_back(x);
        changed = true;
        i = e;
    }
    return changed;
}

} // namespace geom

bool FixSelfIntersection(const Vec2List& in, Vec2List& out)
{
    out = in;
    if (in.size() < 3)
        return false;
    bool cut = false;
    bool changed = false;
    Vec2List pass;
    for (int number = 0; number < kMaxPasses; ++number)
    {
        pass.clear();
        pass.reserve(in.size() + 10);
        // The first pass reads the stroke as drawn; later ones close it.
        if (geom::FixSelfIntersectionPass(out, number > 0, pass, cut))
        {
            out = pass;
            changed = true;
        }
        else if (number > 0)
            break;
    }
    return changed;
}

bool FixSelfIntersection(const geom::SurfaceList& in, geom::SurfaceList& out)
{
    out.resize(in.size());
    bool changed = false;
    for (size_t i = 0; i < in.size(); ++i)
    {
        if (FixSelfIntersection(in[i], out[i]) && out[i].size() > 2)
            changed = true;
        else
            out[i] = in[i];
    }
    return changed;
}
