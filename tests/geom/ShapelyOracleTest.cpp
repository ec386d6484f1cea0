/*
 * Checks the geom area, centroid and point-in-surface functions against results stored in a text
 * fixture. ReadCases turns the keyword-led text into OracleCase records, with ReadContour reading
 * each vertex list, and the test then compares every record with what the geom functions return.
 * The first contour of a surface is taken as its outline, so the fixture has to list the outline
 * ahead of the holes.
 */
#include "geom/Poly.h"
#include "support/TestData.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <string>
#include <vector>

// Expected values come from Shapely through data/make_shapely_fixture.py.
namespace
{

struct QueryPoint
{
    math::Vec2 p;
    int expected;
};

struct OracleCase
{
    int id = -1;
    geom::SurfaceList surface;
    // The signed area and the centroid are those of the outline alone; surfaceArea is compared
    // with CalcArea over all contours, holes included.
    double area = 0, surfaceArea = 0;
    math::Vec2 centroid;
    std::vector<QueryPoint> points;
};

math::Vec2List ReadContour(std::istream& in)
{
    size_t count = 0;
    in >> count;
    math::Vec2List points;
    for (size_t i = 0; i < count; ++i)
    {
        math::Vec2 p;
        in >> p.x >> p.y;
        points.push_back(p);
    }
    return points;
}

std::vector<OracleCase> ReadCases(const std::string& path)
{
    std::ifstream in(path);
    std::vector<OracleCase> cases;
    std::string word;
    // A missing file or an unreadable number leaves the stream failed, which ends the loop with
    // word at something other than "end", so the check below reports it.
    while (in >> word && word != "end")
    {
        if (word[0] == '#')
            std::getline(in, word);
        else if (word == "polygon")
        {
            cases.emplace_back();
            in >> cases.back().id;
        }
        else if (word == "outline" || word == "hole")
            cases.back().surface.push_back(ReadContour(in));
        else if (word == "area")
            in >> cases.back().area;
        else if (word == "surfacearea")
            in >> cases.back().surfaceArea;
        else if (word == "centroid")
            in >> cases.back().centroid.x >> cases.back().centroid.y;
        else if (word == "point")
        {
            QueryPoint q;
            in >> q.p.x >> q.p.y >> q.expected;
            cases.back().points.push_back(q);
        }
        else
            ADD_FAILURE() << "unknown fixture line: " << word;
    }
    EXPECT_EQ(word, "end") << "fixture cut short: " << path;
    return cases;
}

} // namespace

TEST(ShapelyOracle, AreasCentroidsAndPointTestsAgreeOnRandomPolygons)
{
    const std::vector<OracleCase> cases = ReadCases(testsupport::DataPath("shapely_oracle.txt"));
    ASSERT_EQ(cases.size(), 40u);
    size_t pointsTested = 0;
    for (const OracleCase& c : cases)
    {
        const math::Vec2List& outline = c.surface[0];
        // The tolerance is relative: an area of 200 may be off by 0.002. A clockwise outline has a
        // negative area, hence fabs, as a negative tolerance could never be met.
        EXPECT_NEAR(geom::SignedArea(outline), c.area, 1e-5 * std::fabs(c.area))
            << "polygon " << c.id;
        EXPECT_NEAR(geom::CalcArea(c.surface), c.surfaceArea, 1e-5 * c.surfaceArea)
            << "polygon " << c.id;
        math::Vec2 centroid;
        float area = 0;
        geom::CalcAreaAndCentroid(outline, centroid, area);
        EXPECT_NEAR(centroid.x, c.centroid.x, 1e-4) << "polygon " << c.id;
        EXPECT_NEAR(centroid.y, c.centroid.y, 1e-4) << "polygon " << c.id;
        for (const QueryPoint& q : c.points)
        {
            EXPECT_EQ(geom::PointInSurface(c.surface, q.p), q.expected)
                << "polygon " << c.id << ", point (" << q.p.x << ", " << q.p.y << ")";
            ++pointsTested;
        }
    }
    // Guards against polygons that lost their points, whose inner loop would pass without testing
    // anything.
    EXPECT_EQ(pointsTested, 40u * 25);
}
