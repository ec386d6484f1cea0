/*
 * Shows a directory as columns of buttons and acts on the file that is picked. SetDirectory lists
 * and sorts the names, has ColumnFiller arrange them in columns of the length EntriesPerColumn
 * works out, and then replaces the children. A directory button calls SetDirectory again, so the
 * finder browses in place; a file button calls OnFileChosen. TextureFinder starts in the texture
 * directory and answers that call by giving the file to its entities as one undo step.
 */
#include "app/widgets/FileFinder.h"

#include "app/base/Shell.h"
#include "app/entities/GeomEntity.h"
#include "app/undo/Snapshot.h"
#include "app/undo/Undoer.h"
#include "gui/Layout.h"
#include "gui/LookAndFeel.h"
#include "gui/components/Button.h"
#include "gui/components/Label.h"
#include "util/FileSystem.h"
#include "util/Mentor.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace app
{

namespace
{

// The room a column leaves above and below it in the application's height.
const math::real kReservedHeight = 196;
// No column break.
const size_t kUnlimited = std::numeric_limits<size_t>::max();

// Compared by hand so that the result depends on no locale and is defined for negative char
// values.
bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// "12ab3" gives 12, and a name without leading digits gives 0. A number too long for 64 bits wraps
// round, but the same name still gives the same value, so sorting stays consistent.
uint64_t LeadingNumber(const util::String& name)
{
    uint64_t value = 0;
    for (size_t i = 0; i < name.size() && IsDigit(name[i]); ++i)
        value = value * 10 + uint64_t(name[i] - '0');
    return value;
}

// The height of a plain button with its border.
math::real EntryHeight()
{
    // Measured on a real button, so that the look in use decides the height; the layout must be
    // validated before the size is read.
    const gui::ButtonPtr probe(new gui::Button("Foo", util::CallbackPtr()));
    probe->ValidateLayout();
    return probe->GetSize().y + probe->GetInsetSum().y;
}

// Entries per column in the application's present height; a height of no room, an entry of
// no height or a quotient that is no number makes one column.
size_t EntriesPerColumn()
{
    const double height = GetShell().GetAppSize().y;
    const double entry = EntryHeight();
    // Adding a half rounds to the nearest count: a height of 1000 and an entry of 24 give 804 / 24
    // = 33.5, hence 34 rows.
    const double rows = std::floor((height - kReservedHeight) / entry + 0.5);
    // The negated test also catches an entry height that is NaN. The range is checked before the
    // cast, because converting a double that does not fit is undefined.
    if (!(entry > 0) || !std::isfinite(rows) || rows < 1 || rows >= double(kUnlimited))
        return kUnlimited;
    return size_t(rows);
}

gui::ComponentPtr MakeList(int flags)
{
    return gui::ComponentPtr(new gui::Component(gui::LayoutPtr(new gui::ListLayout(flags, 0))));
}

// Fills columns of at most a given number of entries into a row.
class ColumnFiller
{
public:
    explicit ColumnFiller(size_t perColumn)
        : m_perColumn(perColumn), m_row(MakeList(0)), m_column(MakeList(gui::Layout::Vertical)),
          m_count(0)
    {
    }

    // The break comes before every name, whether or not it gets an entry.
    void BreakIfFull()
    {
        // Equality is enough: the count grows by one per entry, and the limit is at least 1. The
        // parent entry is added without a check, but it is the first. With a limit of 3, "..", a,
        // b and c become one column of three and one holding c.
        if (m_count != m_perColumn)
            return;
        m_row->AddChild(m_column);
        m_column = MakeList(gui::Layout::Vertical);
        m_count = 0;
    }
    void Add(const util::String& label, const util::CallbackPtr& action)
    {
        m_column->AddChild(gui::ComponentPtr(new gui::Button(label, action)));
        ++m_count;
    }
    const gui::ComponentPtr& Finish()
    {
        // The last column is empty when a break was followed only by skipped names, or when there
        // were no entries; it is then left out.
        if (m_count != 0)
            m_row->AddChild(m_column);
        return m_row;
    }

private:
    size_t m_perColumn;
    gui::ComponentPtr m_row;
    gui::ComponentPtr m_column;
    size_t m_count;
};

} // namespace

// A strict weak ordering, as std::sort requires. "2.png" comes before "10.png" because 2 < 10;
// "02.png" and "2.png" tie on the number and are decided as text, "02.png" first. Names that
// differ only in letter case count as equivalent.
bool NaturalFileNameLess(const util::String& a, const util::String& b)
{
    if (!a.empty() && !b.empty() && IsDigit(a[0]) && IsDigit(b[0]))
    {
        const uint64_t numberA = LeadingNumber(a), numberB = LeadingNumber(b);
        if (numberA != numberB)
            return numberA < numberB;
    }
    const util::String lowerA = util::ToLower(a), lowerB = util::ToLower(b);
    // Compared as unsigned bytes, so that those above 127, as in UTF-8 names, sort after ASCII
    // whether char is signed or not.
    return std::lexicographical_compare(
        lowerA.begin(), lowerA.end(), lowerB.begin(), lowerB.end(),
        [](char x, char y)
        { return static_cast<unsigned char>(x) < static_cast<unsigned char>(y); });
}

FileFinder::FileFinder(const util::String& directory)
    : gui::Component(gui::LayoutPtr()), m_pattern("*")
{
    // Lists files by m_pattern, which the initialiser list has therefore already set.
    SetDirectory(directory);
    SetBorder(gui::LookAndFeel::GetInstance()->GetWindowBorder());
    OnResize();
}

FileFinder::~FileFinder() = default;

void FileFinder::Draw()
{
    gui::Component::Draw();
}

// Taken by value: the slash is appended to the copy, and the title below still needs the text
// after the button that passed it has been removed.
void FileFinder::SetDirectory(util::String directory)
{
    // A backslash is a name character here, not a separator.
    if (directory.empty() || directory.back() != '/')
        directory += '/';
    util::FileSystem& files = *util::FileSystem::GetInstance();
    util::StringList directories = files.GetDirectories(directory);
    util::StringList fileNames = files.GetFiles(directory, m_pattern);
    std::sort(directories.begin(), directories.end(), NaturalFileNameLess);
    std::sort(fileNames.begin(), fileNames.end(), NaturalFileNameLess);

    ColumnFiller columns(EntriesPerColumn());
    if (directory.size() >= 2)
    {
        // The search starts before the final slash. "data/textures/" finds the slash at 4 and
        // passes "data", which gets its slash back in the next call. "data/" finds none and has no
        // parent entry; "/usr/" finds the one at 0 and leads to "/".
        const size_t slash = directory.rfind('/', directory.size() - 2);
        if (slash != util::String::npos)
            columns.Add("..", util::MakeCallback(&FileFinder::SetDirectory, this,
                                                 directory.substr(0, slash)));
    }
    for (const util::String& name : directories)
    {
        columns.BreakIfFull();
        // Skips hidden directories along with "." and "..", as the parent has its own button.
        if (name.empty() || name[0] == '.')
            continue;
        const util::String label = name.back() == '/' ? name : name + "/";
        columns.Add(label, util::MakeCallback(&FileFinder::SetDirectory, this, directory + label));
    }
    for (const util::String& name : fileNames)
    {
        columns.BreakIfFull();
        columns.Add(name, util::MakeCallback(&FileFinder::OnFileChosen, this, directory + name));
    }
    const gui::ComponentPtr row = columns.Finish();

    // The old entries stay until the new row is complete. The size restarts from zero, so that it
    // does not carry over from the previous directory.
    RemoveAllChildren();
    SetSize(math::Vec2(0, 0));
    SetListLayout(gui::Layout::Vertical);
    const gui::ComponentPtr title(new gui::Label(directory, math::Vec4(1, 1, 1, 1)));
    title->SetBorder(gui::LookAndFeel::GetInstance()->GetButtonBorder());
    title->OnResize();
    AddChild(title);
    AddChild(row);
}

// The base constructor has listed the directory before m_entities is set; the entities are needed
// only once a file is chosen.
TextureFinder::TextureFinder(const std::vector<GeomEntityPtr>& entities)
    : FileFinder(util::FileSystem::GetInstance()->GetTextureDir()), m_entities(entities)
{
}

TextureFinder::~TextureFinder() = default;

void TextureFinder::OnFileChosen(const util::String& path)
{
    // Letter case counts: a sibling "TEXTURES/" is another directory.
    const util::String textureDir = util::FileSystem::GetInstance()->GetTextureDir();
    // A path inside the texture directory is stored relative to it; one reached by browsing
    // elsewhere keeps its full path.
    const util::String name =
        util::StartsWith(path, textureDir) ? path.substr(textureDir.size()) : path;
    // Must be taken before the first entity changes, or undoing would bring back the new texture.
    const SnapshotPtr before(new Snapshot());
    for (const GeomEntityPtr& entity : m_entities)
    {
        entity->SetTextureName(name);
        // Follows the naming, so that the fit is made for the new texture and not the previous
        // one.
        entity->FitTexture();
    }
    // Loaded now rather than at the first frame that draws it; the entities share one handle.
    std::vector<GeomEntity::TextureProxy> loaded;
    for (const GeomEntityPtr& entity : m_entities)
    {
        const GeomEntity::TextureProxy handle = entity->GetTexture();
        // An entity without a texture handle is passed over, and a handle shared by several
        // entities is loaded once.
        if (!handle || std::find(loaded.begin(), loaded.end(), handle) != loaded.end())
            continue;
        handle->ForceLoad();
        loaded.push_back(handle);
    }
    // Pushed once after the loops, so a single undo reverts all the entities together.
    Undoer::GetInstance()->PushSnapshot(before, "UndoTexture");
}

} // namespace app
