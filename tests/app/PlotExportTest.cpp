/*
 * Exports plots as CSV and checks the bytes, the values and what a failed export leaves on disk.
 * The fixture writes a small language file, so the header names are known and hold characters that
 * need quoting. Samples go straight into the plot's sources, ExportCSV writes them to a scratch
 * directory, and the file is then compared with expected text or read by Python's csv module. The
 * captured log serves the last case, which counts the warnings.
 */
#include "PlotFixture.h"

#include "app/base/Language.h"
#include "app/scene/Group.h"
#include "rendering/RenderingTestHelpers.h"
#include "support/FileSizeLimit.h"
#include "support/LogCapture.h"
#include "support/RunProgram.h"
#include "support/ScopedLocale.h"
#include "support/ScratchDir.h"

#include <boost/filesystem.hpp>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace plotexporttest
{
namespace
{

using apptest::Samples;
using util::String;
using util::StringList;

// The English texts of the sources the cases use; the energy's holds a comma and the speed's
// a double quote, which a spreadsheet would take for the ends of cells.
class PlotExportTest : public renderingtest::WorkDirTest
{
protected:
    void SetUp() override
    {
        WorkDirTest::SetUp();
        Files()->CreateDirectories(Files()->GetLanguageDir());
        Files()->WriteTextFile(Files()->GetLanguageDir() + "English.cfg",
                               "Plot_SimTime = \"Time\";\n"
                               "Plot_Position_X = \"Position\";\n"
                               "Plot_Energy = \"E, total\";\n"
                               "Plot_Speed = \"Speed \\\"mean\\\"\";\n");
        // Dropped after the file is written, so that the next use of the language service reads
        // these texts and not ones loaded by an earlier case.
        renderingtest::ForgetService<app::Language>();
    }
    void TearDown() override
    {
        // Without this the names of this fixture could stay loaded for the cases that follow.
        renderingtest::ForgetService<app::Language>();
        WorkDirTest::TearDown();
    }

    // The text the plot exports, read back from the file.
    String Exported(const app::Plot& plot)
    {
        // Repeated calls within a case use the same path, so a later export also has to replace
        // the earlier file completely.
        const String path = m_scratch / "plot.csv";
        EXPECT_TRUE(plot.ExportCSV(path));
        return testsupport::ReadDiskFile(path);
    }

    testsupport::LogCapture m_log;
};

// The shortest source sets the number of rows, and longer ones lose their oldest samples. With 10,
// 7 and 12 samples there are 7 rows: the first takes index 3 of the first source, 0 of the second
// and 5 of the third, which gives 3,100,205. An empty source therefore leaves the header alone.
TEST_F(PlotExportTest, RowsPairEverySourcesNewestSamples)
{
    const struct
    {
        const char* name;
        StringList x;
        StringList y;
        // One list for each source, those of the x axis first, then those of the y axis.
        std::vector<Samples> samples;
        // A name with a comma or a double quote is wrapped in double quotes and its own quotes are
        // doubled, so Speed "mean" becomes "Speed ""mean""".
        String text;
    } rows[] = {
        {"x of 10 and 7 samples, y of 12: 7 rows, the newest last",
         {"Plot_SimTime", "Plot_Position_X"},
         {"Plot_Energy"},
         {apptest::Evenly(0, 9, 10), apptest::Evenly(100, 106, 7), apptest::Evenly(200, 211, 12)},
         "Time,Position,\"E, total\"\n3,100,205\n4,101,206\n5,102,207\n6,103,208\n7,104,209\n"
         "8,105,210\n9,106,211\n"},
        {"samples on x, none on y: the header alone",
         {"Plot_SimTime"},
         {"Plot_Energy"},
         {{1, 2, 3}, {}},
         "Time,\"E, total\"\n"},
        {"no source: one empty line", {}, {}, {}, "\n"},
        {"an empty y axis: a comma after the last x name",
         {"Plot_SimTime", "Plot_Position_X"},
         {},
         {{0.5, 1.5}, {-2, 1234567}},
         "Time,Position,\n0.5,-2,\n1.5,1234567,\n"},
        {"two y sources",
         {"Plot_SimTime"},
         {"Plot_Energy", "Plot_Speed"},
         {{1e-7, 2}, {3, 4}, {5, 6}},
         "Time,\"E, total\",\"Speed \"\"mean\"\"\"\n1e-07,3,5\n2,4,6\n"},
    };
    for (const auto& row : rows)
    {
        const apptest::PlotPtr plot = apptest::MakePlot(row.x, row.y);
        size_t next = 0;
        // Walks the sources in the order of the lists; at() throws if a row of the table has too
        // few.
        for (size_t axis = 0; axis < app::PLOT_NUM_AXES; ++axis)
            for (size_t i = 0; i < plot->GetSources(axis).size(); ++i)
                apptest::SetSamples(*plot, axis, i, row.samples.at(next++));
        EXPECT_EQ(row.text, Exported(*plot)) << row.name;
    }
}

TEST_F(PlotExportTest, ADecimalCommaLocaleWritesTheSameBytes)
{
    const apptest::PlotPtr plot = apptest::MakePlot({"Plot_SimTime"}, {"Plot_Energy"});
    apptest::SetSamples(*plot, 0, 0, {0.25, 1e300, -3.5});
    apptest::SetSamples(*plot, 1, 0, {1.0 / 3, 2.5e-8, 12345.678});
    // The reference is exported before the locale changes. With a decimal comma 0.25 would become
    // 0,25 and split into two cells.
    const String inC = Exported(*plot);
    testsupport::ScopedLocale locale;
    const char* name = locale.UseDecimalComma();
    if (!name)
        GTEST_SKIP() << "no locale with a decimal comma is installed";
    EXPECT_EQ(inC, Exported(*plot)) << name;
}

// The bits tell -0.0 from 0.0, which == treats as equal. Copying with memcpy avoids reading the
// double through a pointer of another type.
uint64_t Bits(double value)
{
    uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

// Python's csv module reads every cell back; float() of each value gives the recorded double
// to the bit, and a NaN gives a NaN. One line a cell: "H" and the text, or "V" and the bits.
TEST_F(PlotExportTest, AnOutsideParserReadsEveryValueBackExactly)
{
    const double kInf = std::numeric_limits<double>::infinity();
    // Values that are easy to lose in text: a negative zero, numbers below the normal range, the
    // largest double and the infinities. The division gives a NaN at run time, which on x86
    // carries the sign bit that some formatters print as "-nan".
    Samples values = {0.1,
                      -0.0,
                      1e-300,
                      1e300,
                      std::numeric_limits<double>::denorm_min(),
                      -2.5e-310,
                      std::numeric_limits<double>::max(),
                      kInf,
                      -kInf,
                      std::nan(""),
                      0.0 / std::atof("0"),
                      1234567.0,
                      100000.0 * 3};
    // A fixed seed gives the same values in every run, and the standard fixes this generator's
    // sequence.
    std::mt19937_64 random(2024);
    while (values.size() < 300)
    {
        double value = 0;
        // Random bits, unlike random numbers from an interval, spread over the whole range of
        // exponents. NaNs are passed over, since the list has two and text doesn't keep their
        // payload.
        const uint64_t bits = random();
        std::memcpy(&value, &bits, sizeof value);
        if (!std::isnan(value))
            values.push_back(value);
    }
    const apptest::PlotPtr plot =
        apptest::MakePlot({"Plot_SimTime", "Plot_Position_X"}, {"Plot_Energy", "Plot_Speed"});
    for (size_t axis = 0; axis < app::PLOT_NUM_AXES; ++axis)
        for (size_t i = 0; i < 2; ++i)
        {
            Samples column;
            // Deals the values out so that row r, column c holds values[r * 4 + c]. The first y
            // source, for example, starts at index 2 and takes 2, 6, 10 and so on; 300 values make
            // 75 full rows.
            for (size_t r = axis * 2 + i; r < values.size(); r += 4)
                column.push_back(values[r]);
            apptest::SetSamples(*plot, axis, i, column);
        }
    const String path = m_scratch / "plot.csv";
    ASSERT_TRUE(plot->ExportCSV(path));
    const testsupport::ProgramResult read = testsupport::RunProgram(
        {"python3", "-c",
         "import csv, struct, sys\n"
         "with open(sys.argv[1], newline='') as f:\n"
         "    rows = list(csv.reader(f))\n"
         "for cell in rows[0]:\n"
         "    print('H', cell)\n"
         "for row in rows[1:]:\n"
         "    print('R')\n"
         "    for cell in row:\n"
         "        v = float(cell)\n"
         "        print('V', 'nan' if v != v else struct.unpack('<Q', struct.pack('<d', v))[0])\n",
         path});
    ASSERT_EQ(0, read.exitCode) << read.output;
    std::istringstream lines(read.output);
    String line;
    StringList header;
    std::vector<std::vector<String>> cells;
    // An "R" line opens a new row and the "V" lines after it fill that row, so a row with missing
    // or extra cells shows up in the size check below.
    while (std::getline(lines, line))
        if (line.rfind("H ", 0) == 0)
            header.push_back(line.substr(2));
        else if (line == "R")
            cells.emplace_back();
        else if (line.rfind("V ", 0) == 0 && !cells.empty())
            cells.back().push_back(line.substr(2));
    EXPECT_EQ((StringList{"Time", "Position", "E, total", "Speed \"mean\""}), header);
    ASSERT_EQ(values.size() / 4, cells.size());
    for (size_t r = 0; r < cells.size(); ++r)
    {
        ASSERT_EQ(4u, cells[r].size()) << "row " << r;
        for (size_t c = 0; c < 4; ++c)
        {
            const double value = values[r * 4 + c];
            const String expected = std::isnan(value) ? "nan" : std::to_string(Bits(value));
            EXPECT_EQ(expected, cells[r][c]) << "row " << r << ", column " << c << ": " << value;
        }
    }
}

// A failed export answers false and leaves what was there: the old file byte for byte, no
// file in a folder that does not exist, the folder that the path names.
TEST_F(PlotExportTest, AFailedWriteAnswersFalseAndKeepsWhatWasThere)
{
    const apptest::PlotPtr plot = apptest::MakePlot({"Plot_SimTime"}, {"Plot_Energy"});
    apptest::SetSamples(*plot, 0, 0, apptest::Evenly(0, 1, 5000));
    apptest::SetSamples(*plot, 1, 0, apptest::Evenly(-1, 1, 5000));
    const String old = "Time,Energy\n1,2\n";
    const String path = m_scratch / "kept.csv";
    Files()->WriteTextFile(path, old);
    {
        // Every row takes at least 4 bytes, so 5000 rows need 20000 or more and can't fit in 4096.
        // The block ends the limit before the file is read back.
        const testsupport::FileSizeLimit limit(4096);
        EXPECT_FALSE(plot->ExportCSV(path)) << "cut short";
    }
    EXPECT_EQ(old, testsupport::ReadDiskFile(path));

    const String missing = m_scratch / "missing";
    EXPECT_FALSE(plot->ExportCSV(missing + "/plot.csv"));
    EXPECT_FALSE(boost::filesystem::exists(missing));

    const String folder = m_scratch / "folder";
    boost::filesystem::create_directory(folder);
    EXPECT_FALSE(plot->ExportCSV(folder));
    EXPECT_TRUE(boost::filesystem::is_directory(folder));
    int warned = 0;
    // Counts the messages that begin with this text: one for the cut file, one for the missing
    // folder and one for the path that is a folder.
    for (const String& text : m_log.Texts({logging::LOG_WARNING}))
        warned += text.rfind("Exporting the plot to \"", 0) == 0;
    EXPECT_EQ(3, warned) << "each failure warned";
}

} // namespace
} // namespace plotexporttest
