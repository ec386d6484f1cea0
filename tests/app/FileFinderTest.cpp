#include "MenuFixture.h"
#include "PublishedSceneObjects.h"

#include "app/base/Language.h"
#include "app/entities/BoxEntity.h"
#include "app/entities/CircleEntity.h"
#include "app/files/Serializer.h"
#include "app/scene/Scene.h"
#include "app/undo/Undoer.h"
#include "app/widgets/FileFinder.h"
#include "app/widgets/SceneFinder.h"
#include "app/widgets/Window.h"
#include "gui/components/Button.h"
#include "gui/components/Label.h"
#include "input/Events.h"
#include "input/Input.h"
#include "input/Key.h"
#include "input/KeyEvent.h"
#include "physics/Simulation.h"
#include "physics/body/Box.h"
#include "physics/body/Circle.h"
#include "rendering/GL.h"
#include "rendering/Renderer.h"
#include "rendering/TextureManager.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <vector>

// The file browsers under a GL window with the program's font, on a scratch work directory.
namespace
{

using math::Vec2;
using math::Vec4;
using util::String;
using Columns = std::vector<std::vector<String>>;

// A browser that notes the files chosen in it.
class RecordingFinder : public app::FileFinder
{
public:
    explicit RecordingFinder(const String& directory) : app::FileFinder(directory) {}

    void OnFileChosen(const String& path) override { m_chosen.push_back(path); }

    std::vector<String> m_chosen;
};

using RecordingFinderPtr = util::SharedPtr<RecordingFinder>;

// Runs in a directory, and goes back to the old one.
class WorkingDirectory
{
public:
    explicit WorkingDirectory(const String& path) : m_old(std::filesystem::current_path())
    {
        std::filesystem::current_path(path);
    }
    ~WorkingDirectory() { std::filesystem::current_path(m_old); }

private:
    std::filesystem::path m_old;
};

void Touch(const String& path, const String& text = "")
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

class FileFinderTest : public apptest::MenuTest
{
protected:
    void SetUp() override
    {
        MenuTest::SetUp();
        renderingtest::ForgetService<app::Undoer>();
        m_appSize = app::App::GetInstance()->GetSize();
        SetAppHeight(768);
        app::Scene::GetInstance()->RemoveAllEntities();
    }
    void TearDown() override
    {
        Clear();
        app::App::GetInstance()->SetSize(m_appSize);
        app::Serializer::GetInstance()->BeginReading();
        app::Scene::GetInstance()->ResetScene();
        physics::Simulation::GetInstance()->m_running->Set(false);
        renderingtest::ForgetService<app::Undoer>();
        MenuTest::TearDown();
    }

    static void SetAppHeight(math::real height)
    {
        app::App::GetInstance()->SetSize(Vec2(1024, height));
    }
    // What a browser's entry measures: a plain button with its border.
    static math::real EntryHeight()
    {
        const gui::ButtonPtr probe(new gui::Button("Foo", util::CallbackPtr()));
        probe->ValidateLayout();
        return probe->GetOuterSize().y;
    }

    static String Title(const gui::Component& finder) { return Text(*finder.GetChildren().at(0)); }
    static const gui::Component& Row(const gui::Component& finder)
    {
        return *finder.GetChildren().at(1);
    }
    static Columns EntryLabels(const gui::Component& finder)
    {
        Columns columns;
        for (const gui::ComponentPtr& column : Row(finder).GetChildren())
        {
            columns.emplace_back();
            for (const gui::ComponentPtr& entry : column->GetChildren())
                columns.back().push_back(
                    dynamic_cast<const gui::Button&>(*entry).GetLabel()->GetText());
        }
        return columns;
    }
    static std::vector<String> Flat(const Columns& columns)
    {
        std::vector<String> all;
        for (const auto& column : columns)
            all.insert(all.end(), column.begin(), column.end());
        return all;
    }
    static gui::ButtonPtr EntryNamed(const gui::Component& finder, const String& label)
    {
        for (const gui::ComponentPtr& column : Row(finder).GetChildren())
            for (const gui::ComponentPtr& entry : column->GetChildren())
            {
                const gui::ButtonPtr button = util::SharedPtrDynamicCast<gui::Button>(entry);
                if (button && button->GetLabel()->GetText() == label)
                    return button;
            }
        ADD_FAILURE() << "no entry " << label;
        return gui::ButtonPtr();
    }
    static void Choose(const gui::Component& finder, const String& label)
    {
        if (const gui::ButtonPtr button = EntryNamed(finder, label))
            button->Click();
    }
    // A left click at the entry's middle, through the input service's pointer and the
    // browser's own dispatch, as the GUI root hands it down.
    static void ClickThroughInput(gui::Component& finder, const String& label)
    {
        const gui::ButtonPtr button = EntryNamed(finder, label);
        ASSERT_TRUE(button);
        const Vec2 at =
            math::TransformPoint(math::Inverted(button->GetTransform()), button->GetSize() * 0.5f);
        input::Input::GetInstance()->OnMouseMove(input::MouseMoveEvent(at, Vec2()));
        button->SetHovered(true);
        finder.OnClick(input::ClickEvent(at, input::Key::MOUSE_LEFT, 1));
    }

    // The browser in a window, shown as the load dialog shows it.
    static app::WindowPtr InDialog(const gui::ComponentPtr& finder)
    {
        const app::WindowPtr window(new app::Window("dialog", 0));
        window->AddChild(finder);
        window->AddCloseButton();
        GUI().AddPopup(gui::ComponentPtr(window.Get()));
        return window;
    }
    static String TopStep()
    {
        const app::ActionPtr top = app::Undoer::GetInstance()->GetUndoTop();
        return top ? top->GetName() : "";
    }
    static size_t PopupCount() { return GUI().GetPopupLayer()->GetChildren().size(); }

    math::Vec2 m_appSize;
    apptest::PublishedSceneObjects m_published;
};

// Each entry of a directory is a name in order, and a click on it shows the directory it is
// bound to ("dir: " and the new title) or hands the path of its file over ("file: ").
TEST_F(FileFinderTest, EntriesShowTheDirectoryAndAreBoundToTheirPaths)
{
    const String tree = m_scratch / "tree";
    std::filesystem::create_directories(tree + "/x/y");
    std::filesystem::create_directories(tree + "/x/.hidden");
    std::filesystem::create_directories(tree + "/x/a\\b");
    std::filesystem::create_directories(tree + "/empty");
    for (const char* name : {"b.vxn", "10.vxn", "2.vxn", ".dotfile"})
        Touch(tree + "/x/" + name);
    Touch(tree + "/x/y/f.txt");
    const WorkingDirectory cwd(tree);

    const struct
    {
        const char* what;
        String directory;
        String title;
        std::vector<String> entries;
        std::vector<String> outcomes;
    } rows[] = {
        {"a relative path: no parent part, hidden directories left out, hidden files not",
         "x",
         "x/",
         {"a\\b/", "y/", ".dotfile", "2.vxn", "10.vxn", "b.vxn"},
         {"dir: x/a\\b/", "dir: x/y/", "file: x/.dotfile", "file: x/2.vxn", "file: x/10.vxn",
          "file: x/b.vxn"}},
        {"a parent shown with its slash",
         "x/y/",
         "x/y/",
         {"..", "f.txt"},
         {"dir: x/", "file: x/y/f.txt"}},
        {"a backslash is part of the name", "x/a\\b/", "x/a\\b/", {".."}, {"dir: x/"}},
        {"a missing directory",
         tree + "/missing",
         tree + "/missing/",
         {".."},
         {"dir: " + tree + "/"}},
        {"an empty directory without parent part", "empty/", "empty/", {}, {}},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.what);
        const RecordingFinderPtr finder(new RecordingFinder(row.directory));
        EXPECT_EQ(row.title, Title(*finder));
        const Columns columns = EntryLabels(*finder);
        EXPECT_EQ(row.entries, Flat(columns));
        EXPECT_EQ(row.entries.empty() ? 0u : 1u, columns.size()) << "no empty column";
        for (size_t i = 0; i < row.entries.size() && i < row.outcomes.size(); ++i)
        {
            finder->SetDirectory(row.directory);
            finder->m_chosen.clear();
            Choose(*finder, row.entries[i]);
            const String outcome = finder->m_chosen.empty() ? "dir: " + Title(*finder)
                                                            : "file: " + finder->m_chosen.at(0);
            EXPECT_EQ(row.outcomes[i], outcome) << row.entries[i];
        }
    }

    // The title in white on a button's border, the browser in a window's border.
    const RecordingFinderPtr finder(new RecordingFinder("x"));
    const gui::Component& title = *finder->GetChildren().at(0);
    EXPECT_EQ(Vec4(1, 1, 1, 1), title.GetTextStyle().color);
    EXPECT_EQ(gui::LookAndFeel::GetInstance()->GetButtonBorder(), title.GetBorder());
    EXPECT_EQ(gui::LookAndFeel::GetInstance()->GetWindowBorder(), finder->GetBorder());

    const RecordingFinderPtr root(new RecordingFinder("/"));
    EXPECT_EQ("/", Title(*root));
    const std::vector<String> rootEntries = Flat(EntryLabels(*root));
    EXPECT_EQ(rootEntries.end(), std::find(rootEntries.begin(), rootEntries.end(), ".."))
        << "the root has no parent";
}

// A directory that cannot be read (a link to itself, which stops root as well) throws out of
// the constructor; after a click the entry's callbacks log it and the old content stays.
TEST_F(FileFinderTest, AListingThatFailsLeavesTheOldContent)
{
    const String loop = m_scratch / "loop";
    std::filesystem::create_directory_symlink(loop, loop);
    EXPECT_THROW(RecordingFinder finder(loop), std::exception);

    const String dir = m_scratch / "d";
    std::filesystem::create_directories(dir + "/inner");
    Touch(dir + "/inner/kept.txt");
    const RecordingFinderPtr finder(new RecordingFinder(dir + "/inner/"));
    // The parent becomes the loop after the listing.
    std::filesystem::rename(dir, m_scratch / "moved");
    std::filesystem::create_directory_symlink(dir, dir);
    testsupport::LogCapture log;
    Choose(*finder, "..");
    const util::StringList texts = log.Texts();
    EXPECT_TRUE(
        std::any_of(texts.begin(), texts.end(),
                    [](const String& text)
                    { return text.rfind("Exception caught in CallbackSet::CallAll: ", 0) == 0; }))
        << testing::PrintToString(texts);
    EXPECT_EQ(dir + "/inner/", Title(*finder));
    EXPECT_EQ((Columns{{"..", "kept.txt"}}), EntryLabels(*finder));
}

// Columns hold R = floor((H - 196) / h + 0.5) entries for an application H high and entries
// h high; R below 1 leaves everything in one column, and no column is empty. A hidden
// directory counts for the break but has no entry.
TEST_F(FileFinderTest, ColumnsHoldAsManyEntriesAsTheApplicationHeightLeavesRoomFor)
{
    const String many = m_scratch / "many";
    std::filesystem::create_directories(many + "/.hidden");
    for (int i = 0; i < 60; ++i)
        Touch(many + "/f" + std::to_string(100 + i));
    const math::real h = EntryHeight();
    ASSERT_GT(h, 0);
    const WorkingDirectory cwd(m_scratch.Path());

    const struct
    {
        const char* what;
        String directory;
        math::real height;
        std::vector<size_t> sizes;
    } rows[] = {
        {"24 a column, the first with the parent", many, 196 + 24 * h, {24, 24, 13}},
        {"24 a column without parent", "many/", 196 + 24 * h, {24, 24, 12}},
        {"rounded to the nearest", "many/", 196 + 19.6f * h, {20, 20, 20}},
        {"one a column", "many/", 196 + h, std::vector<size_t>(60, 1)},
        {"R = 0 without parent", "many/", 196, {60}},
        {"R = 0 with parent", many, 196, {61}},
        {"R below 0", "many/", 150, {60}},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.what);
        SetAppHeight(row.height);
        const RecordingFinderPtr finder(new RecordingFinder(row.directory));
        std::vector<size_t> sizes;
        for (const auto& column : EntryLabels(*finder))
            sizes.push_back(column.size());
        EXPECT_EQ(row.sizes, sizes);
    }
}

// A directory entry clicked through the input dispatch rebuilds the very browser that holds
// it; the button and its path outlive the click (the sanitizer sees any use after free).
TEST_F(FileFinderTest, AClickOnADirectoryEntryRebuildsItsOwnBrowser)
{
    const String dir = m_scratch / "a";
    std::filesystem::create_directories(dir + "/b/c");
    const RecordingFinderPtr finder(new RecordingFinder(dir));
    finder->ValidateLayout();
    ClickThroughInput(*finder, "b/");
    EXPECT_EQ(dir + "/b/", Title(*finder));
    finder->ValidateLayout();
    ClickThroughInput(*finder, "..");
    EXPECT_EQ(dir + "/", Title(*finder));
    EXPECT_EQ((Columns{{"..", "b/"}}), EntryLabels(*finder));
    input::Input::GetInstance()->OnMouseMove(input::MouseMoveEvent(Vec2(0, 0), Vec2()));
}

// The lit pixels of a drawing over black, y downward, read back one window-sized tile at a
// time.
struct LitPicture
{
    int width = 0;
    int height = 0;
    std::vector<bool> lit;

    bool At(int x, int y) const { return lit[size_t(y * width + x)]; }
    // Lit here and dark in the other picture of the same size.
    std::vector<std::pair<int, int>> Beyond(const LitPicture& other) const
    {
        std::vector<std::pair<int, int>> points;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                if (At(x, y) && !other.At(x, y))
                    points.push_back({x, y});
        return points;
    }

    static LitPicture Draw(const std::function<void()>& draw, int width, int height)
    {
        LitPicture picture{width, height, std::vector<bool>(size_t(width * height))};
        for (int top = 0; top < height; top += apptest::kFrameHeight)
            for (int left = 0; left < width; left += apptest::kFrameWidth)
            {
                glClearColor(0, 0, 0, 1);
                glClear(GL_COLOR_BUFFER_BIT);
                rendering::Renderer::GetInstance()->SetColor(Vec4(1, 1, 1, 1));
                {
                    const rendering::MatrixScope matrix;
                    glTranslatef(math::real(-left), math::real(-top), 0);
                    draw();
                }
                const apptest::Frame frame = apptest::Frame::Read();
                for (int y = 0; y < apptest::kFrameHeight && top + y < height; ++y)
                    for (int x = 0; x < apptest::kFrameWidth && left + x < width; ++x)
                    {
                        const unsigned char* p = frame.At(x, apptest::kFrameHeight - 1 - y);
                        picture.lit[size_t((top + y) * width + left + x)] =
                            std::max({p[0], p[1], p[2]}) > 40;
                    }
            }
        return picture;
    }
};

// Drawn with one entry a column: the title above, the second column's entry beside the first
// one and right of it. Each part is what one more entry (or the row) adds to the picture; the
// long title keeps the browser as wide in every drawing.
TEST_F(FileFinderTest, TheSecondColumnIsDrawnRightOfTheFirstBelowTheTitle)
{
    const String name = "a_directory_with_a_long_name";
    std::filesystem::create_directories(m_scratch / name);
    const WorkingDirectory cwd(m_scratch.Path());
    SetAppHeight(196 + EntryHeight());
    m_window.UseGUIProjection();
    glEnable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    const RecordingFinderPtr finder(new RecordingFinder(name));
    std::vector<LitPicture> pictures;
    Vec2 size;
    for (const char* file : {"", "a", "b"})
    {
        if (*file)
            Touch(m_scratch / name + "/" + file);
        finder->SetDirectory(name);
        finder->ValidateLayout();
        if (pictures.empty())
            size = finder->GetSize() + Vec2(0, 2 * EntryHeight());
        // The content alone: the window border would grow with every row.
        pictures.push_back(
            LitPicture::Draw([&] { finder->DrawChildren(); }, int(size.x), int(size.y)));
    }
    glDisable(GL_BLEND);
    glDisable(GL_TEXTURE_2D);
    ASSERT_EQ((Columns{{"a"}, {"b"}}), EntryLabels(*finder));
    ASSERT_EQ(size.x, finder->GetSize().x) << "the title is the widest";

    const auto title = pictures[0].Beyond(LitPicture{pictures[0].width, pictures[0].height,
                                                     std::vector<bool>(pictures[0].lit.size())});
    const auto first = pictures[1].Beyond(pictures[0]);
    const auto second = pictures[2].Beyond(pictures[1]);
    ASSERT_FALSE(title.empty());
    ASSERT_FALSE(first.empty());
    ASSERT_FALSE(second.empty());
    const auto bounds = [](const std::vector<std::pair<int, int>>& points)
    {
        int minX = points[0].first, maxX = minX, minY = points[0].second, maxY = minY;
        for (const auto& [x, y] : points)
        {
            minX = std::min(minX, x);
            maxX = std::max(maxX, x);
            minY = std::min(minY, y);
            maxY = std::max(maxY, y);
        }
        return std::array<int, 4>{minX, maxX, minY, maxY};
    };
    const auto t = bounds(title), a = bounds(first), b = bounds(second);
    EXPECT_LT(a[1], b[0]) << "the second column starts right of the first";
    EXPECT_LT(t[3], a[2]) << "the title is above the first column";
    EXPECT_LT(t[3], b[2]) << "and above the second";
    EXPECT_TRUE(a[2] < b[3] && b[2] < a[3]) << "the entries stand side by side";
}

// Digit-first names by their leading number, modulo 2^64, else by lower-case bytes.
TEST(NaturalFileNameLessTest, NamesSortByLeadingNumberThenByLowerCaseBytes)
{
    const struct
    {
        String a;
        String b;
    } before[] = {
        {"2.vxn", "10.vxn"},
        {"01", "1"},
        {"10a", "10B"},
        {"Apple", "banana"},
        {"5x", "x"},
        {"img10", "img9"},
        {"18446744073709551617", "2"},
        {"", "a"},
        {"ab", "abc"},
        {"a", "\xe9"},
    };
    for (const auto& row : before)
    {
        EXPECT_TRUE(app::NaturalFileNameLess(row.a, row.b)) << row.a << " < " << row.b;
        EXPECT_FALSE(app::NaturalFileNameLess(row.b, row.a)) << row.b << " !< " << row.a;
    }
    for (const auto& [a, b] :
         {std::pair<String, String>("Scene.vxn", "scene.VXN"), std::pair<String, String>("7", "7"),
          std::pair<String, String>("", "")})
    {
        EXPECT_FALSE(app::NaturalFileNameLess(a, b)) << a << " vs " << b;
        EXPECT_FALSE(app::NaturalFileNameLess(b, a)) << b << " vs " << a;
    }
}

// Over names of digits, letters of both cases and punctuation the order is a strict weak
// order, so that sorting with it is defined.
TEST(NaturalFileNameLessTest, TheOrderIsAStrictWeakOrder)
{
    std::mt19937 random(130);
    const String alphabet = "0019aAbB._-~ ";
    std::vector<String> names;
    for (int i = 0; i < 150; ++i)
    {
        String name;
        const size_t length = random() % 6;
        for (size_t j = 0; j < length; ++j)
            name += alphabet[random() % alphabet.size()];
        names.push_back(name);
    }
    // Each pair asked once; the triples walk the table.
    const size_t n = names.size();
    std::vector<std::vector<bool>> less(n, std::vector<bool>(n));
    for (size_t i = 0; i < n; ++i)
        for (size_t j = 0; j < n; ++j)
            less[i][j] = app::NaturalFileNameLess(names[i], names[j]);
    const auto same = [&](size_t a, size_t b) { return !less[a][b] && !less[b][a]; };
    for (size_t a = 0; a < n; ++a)
    {
        ASSERT_FALSE(less[a][a]) << names[a];
        for (size_t b = 0; b < n; ++b)
            for (size_t c = 0; c < n; ++c)
            {
                if (less[a][b] && less[b][c])
                {
                    ASSERT_TRUE(less[a][c]) << names[a] << " < " << names[b] << " < " << names[c];
                }
                if (same(a, b) && same(b, c))
                {
                    ASSERT_TRUE(same(a, c)) << names[a] << " ~ " << names[b] << " ~ " << names[c];
                }
            }
    }
}

// Loading from the scene directory and importing from the Vexolet directory, each browser in
// a dialog window that is the pop-up, with the File widget open.
class SceneFinderTest : public FileFinderTest
{
protected:
    void SetUp() override
    {
        FileFinderTest::SetUp();
        // The file holds one box; the scene a circle then.
        app::Scene& scene = *app::Scene::GetInstance();
        scene.AddEntity(MakeBox());
        Files()->CreateDirectories(Files()->GetVexoletDir());
        for (const String& dir : {Files()->GetSceneDir(), Files()->GetVexoletDir()})
            app::Serializer::GetInstance()->SaveScene(dir + "one.vxn");
        scene.RemoveAllEntities();
        scene.AddEntity(app::EntityPtr(new app::CircleEntity(
            util::SharedPtr<physics::Circle>(new physics::Circle(0.5f, Vec2(5, 5))))));
    }

    static util::SharedPtr<app::BoxEntity> MakeBox()
    {
        return util::SharedPtr<app::BoxEntity>(new app::BoxEntity(
            util::SharedPtr<physics::Box>(new physics::Box(Vec2(1, 1), Vec2(0, 3)))));
    }
    // The kinds of the scene's boxes and circles, in the scene's order.
    static std::vector<String> Kinds()
    {
        std::vector<String> kinds;
        for (const app::EntityPtr& entity : app::Scene::GetInstance()->m_entityList)
        {
            if (dynamic_cast<const app::BoxEntity*>(entity.Get()))
                kinds.push_back("box");
            else if (dynamic_cast<const app::CircleEntity*>(entity.Get()))
                kinds.push_back("circle");
        }
        return kinds;
    }
    static app::WidgetPtr OpenFileWidget()
    {
        const app::WidgetPtr file = app::Widget::Create("File", "File", app::GroupPtr());
        GUI().AddWindow(file);
        EXPECT_TRUE(GUI().FindWidget("File"));
        return file;
    }
};

// A load pauses a running simulation and replaces the scene; an import leaves it running and
// adds to the scene. Either is one step; the File widget goes at once, the dialog closes.
TEST_F(SceneFinderTest, AChoiceLoadsOrImportsAndClosesTheMenus)
{
    const struct
    {
        const char* what;
        bool import;
        String directory;
        bool runningAfter;
        String step;
        std::vector<String> kinds;
    } rows[] = {
        {"a scene", false, Files()->GetSceneDir(), false, "UndoLoadScene", {"box"}},
        {"a Vexolet", true, Files()->GetVexoletDir(), true, "UndoImportVexolet", {"circle", "box"}},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.what);
        physics::Simulation::GetInstance()->m_running->Set(true);
        OpenFileWidget();
        const app::SceneFinderPtr finder(new app::SceneFinder(row.import));
        EXPECT_EQ(row.import, finder->IsImport());
        EXPECT_EQ(row.directory, Title(*finder));
        const app::WindowPtr window = InDialog(gui::ComponentPtr(finder.Get()));
        const size_t steps = app::Undoer::GetInstance()->GetUndoStack().size();

        Choose(*finder, "one.vxn");
        EXPECT_FALSE(GUI().FindWidget("File"));
        EXPECT_EQ(row.runningAfter, physics::Simulation::GetInstance()->m_running->Get());
        EXPECT_EQ(steps + 1, app::Undoer::GetInstance()->GetUndoStack().size());
        EXPECT_EQ(row.step, TopStep());
        EXPECT_EQ(row.kinds, Kinds());
        EXPECT_TRUE(window->IsClosing());
        EXPECT_EQ(0u, PopupCount());

        app::Undoer::GetInstance()->Undo();
        EXPECT_EQ(std::vector<String>{"circle"}, Kinds()) << "the step brings the scene back";
        Clear();
    }
}

// As a menu's pop-up the browser goes with the closed menus; a file that is no scene is
// reported by the loader, and its dialog closes all the same.
TEST_F(SceneFinderTest, APopupGoesWithTheMenusAndAFileThatIsNoSceneIsReported)
{
    const app::SceneFinderPtr popup(new app::SceneFinder(true));
    GUI().AddPopup(gui::ComponentPtr(popup.Get()));
    ASSERT_EQ(1u, PopupCount());
    Choose(*popup, "one.vxn");
    EXPECT_EQ(0u, PopupCount());
    EXPECT_EQ("UndoImportVexolet", TopStep());

    Touch(Files()->GetSceneDir() + "notes.txt", "this is ( no scene");
    const app::SceneFinderPtr finder(new app::SceneFinder(false));
    const app::WindowPtr window = InDialog(gui::ComponentPtr(finder.Get()));
    testsupport::LogCapture log;
    Choose(*finder, "notes.txt");
    EXPECT_FALSE(log.Texts({logging::LOG_ERROR}).empty()) << testing::PrintToString(log.Texts());
    EXPECT_EQ("UndoLoadScene", TopStep());
    EXPECT_TRUE(window->IsClosing());
}

// Ctrl+O shows the scene browser in its dialog beside the pointer, which a choice closes.
TEST_F(SceneFinderTest, CtrlOShowsTheSceneBrowserInADialog)
{
    for (const bool pressed : {true, false})
    {
        input::KeyEvent event('o', 0, pressed, Vec2());
        event.ctrl = true;
        GUI().OnKey(event);
    }
    ASSERT_EQ(1u, PopupCount());
    const auto* window =
        dynamic_cast<const app::Window*>(GUI().GetPopupLayer()->GetChildren()[0].Get());
    ASSERT_TRUE(window);
    EXPECT_EQ(app::Language::GetInstance()->Translate("LoadSceneMenu"), window->GetTitle());
    const app::SceneFinderPtr finder =
        util::SharedPtrDynamicCast<app::SceneFinder>(window->GetChildren().back());
    ASSERT_TRUE(finder);
    EXPECT_FALSE(finder->IsImport());
    EXPECT_EQ(Files()->GetSceneDir(), Title(*finder));
    Choose(*finder, "one.vxn");
    EXPECT_EQ(0u, PopupCount());
    EXPECT_EQ(std::vector<String>{"box"}, Kinds());
}

// The texture directory's browser over boxes whose colours are not white.
class TextureFinderTest : public FileFinderTest
{
protected:
    static util::SharedPtr<app::BoxEntity> MakeBox(const Vec4& color)
    {
        const util::SharedPtr<app::BoxEntity> box(new app::BoxEntity(
            util::SharedPtr<physics::Box>(new physics::Box(Vec2(1, 1), Vec2(0, 0)))));
        Paint(*box, color);
        return box;
    }
    static void Paint(app::BoxEntity& box, Vec4 color) { box.SetColor(color); }
};

// The chosen file's name relative to the texture directory, else its full path (which the
// confined lookup shows as the default texture, letter case of the directory counting);
// every choice is one step "UndoTexture" and makes the colours white, alpha kept.
TEST_F(TextureFinderTest, AChoiceNamesTheTextureAndIsOneStep)
{
    const String textures = Files()->GetTextureDir();
    WritePictureAt(textures + "wood.png", 4, 4, 21);
    WritePictureAt(textures + "sub/a.png", 4, 4, 22);
    const String sibling = WritePictureAt(WorkDir() + "TEXTURES/b.png", 4, 4, 23);
    const String elsewhere = WritePictureAt(m_scratch / "else/c.png", 4, 4, 24);

    const auto first = MakeBox(Vec4(1, 0, 0, 0.5f));
    const auto second = MakeBox(Vec4(0, 0, 1, 1));
    const app::TextureFinderPtr finder(new app::TextureFinder(
        {app::GeomEntityPtr(first.Get()), app::GeomEntityPtr(second.Get())}));
    EXPECT_EQ(textures, Title(*finder));
    const app::WindowPtr window = InDialog(gui::ComponentPtr(finder.Get()));

    const struct
    {
        const char* what;
        String directory;
        String entry;
        String name;
        bool shown;
    } rows[] = {
        {"in the texture directory", textures, "wood.png", "wood.png", true},
        {"in a sub-directory", textures + "sub/", "a.png", "sub/a.png", true},
        {"in a sibling of another case", WorkDir() + "TEXTURES/", "b.png", sibling, false},
        {"elsewhere", m_scratch / "else", "c.png", elsewhere, false},
    };
    size_t steps = app::Undoer::GetInstance()->GetUndoStack().size();
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.what);
        Paint(*first, Vec4(1, 0, 0, 0.5f));
        Paint(*second, Vec4(0, 0, 1, 1));
        finder->SetDirectory(row.directory);
        testsupport::LogCapture log;
        Choose(*finder, row.entry);
        for (const auto& box : {first, second})
        {
            EXPECT_EQ(row.name, box->GetTextureName());
            EXPECT_EQ(row.shown, bool(rendering::UsableTexture(box->GetTexture())));
        }
        EXPECT_EQ(Vec4(1, 1, 1, 0.5f), first->GetColor());
        EXPECT_EQ(Vec4(1, 1, 1, 1), second->GetColor());
        EXPECT_EQ(++steps, app::Undoer::GetInstance()->GetUndoStack().size());
        EXPECT_EQ("UndoTexture", TopStep());
        EXPECT_FALSE(window->IsClosing()) << "stays open for another choice";
    }
    Touch(textures + "notes.txt", "no image");
    finder->SetDirectory(textures);
    Choose(*finder, "notes.txt");
    EXPECT_EQ("notes.txt", first->GetTextureName());
    EXPECT_FALSE(rendering::UsableTexture(first->GetTexture()));
    EXPECT_EQ(++steps, app::Undoer::GetInstance()->GetUndoStack().size())
        << "a file that is no image is a step as well";
}

// The browser holds its geometries until it dies.
TEST_F(TextureFinderTest, TheEntitiesLiveAsLongAsTheBrowser)
{
    util::WeakPtr<app::BoxEntity> kept;
    app::TextureFinderPtr finder;
    {
        const auto box = MakeBox(Vec4(0, 1, 0, 1));
        kept = util::WeakPtr<app::BoxEntity>(box.Get());
        finder = app::TextureFinderPtr(new app::TextureFinder({app::GeomEntityPtr(box.Get())}));
    }
    EXPECT_TRUE(kept.Get());
    finder = app::TextureFinderPtr();
    EXPECT_FALSE(kept.Get());
}

} // namespace
