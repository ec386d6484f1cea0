#pragma once

#include "gui/Component.h"
#include "util/String.h"

#include <vector>

namespace app
{

class GeomEntity;
using GeomEntityPtr = util::SharedPtr<GeomEntity>;

// The order of the file browsers: names that both begin with digits by the number those make
// (wrapping modulo 2^64), then, and for every other pair, by their lower-case bytes.
bool NaturalFileNameLess(const util::String& a, const util::String& b);

// A browser of one directory: its path as the title above columns of buttons for the parent
// (".."), the sub-directories ("name/", hidden ones left out) and the files. A directory
// entry shows that directory here; a file entry hands the file's path to OnFileChosen. The
// directory lives only in the title and the entries' paths.
class FileFinder : public gui::Component
{
public:
    // A directory that cannot be read throws, as SetDirectory does.
    explicit FileFinder(const util::String& directory);
    ~FileFinder() override;

    void Draw() override;

    // Builds the whole content anew for the directory ("/" appended when missing). Both
    // listings are made first, so that one that throws leaves the old content; a missing
    // directory lists nothing. Columns hold as many entries as fit the application's height.
    void SetDirectory(util::String directory);
    virtual void OnFileChosen(const util::String& path) = 0;

protected:
    // Of the files; every one.
    util::String m_pattern;
};

using FileFinderPtr = util::SharedPtr<FileFinder>;

// Gives the geometries, held until the browser dies, the chosen texture of the texture
// directory, each choice one undo step "UndoTexture". The browser stays open for more.
class TextureFinder : public FileFinder
{
public:
    explicit TextureFinder(const std::vector<GeomEntityPtr>& entities);
    ~TextureFinder() override;

    // The name is relative to the texture directory, sub-directories kept, or else the full
    // path, which the confined texture lookup shows as the default texture.
    void OnFileChosen(const util::String& path) override;

    const std::vector<GeomEntityPtr>& GetEntities() const { return m_entities; }

private:
    std::vector<GeomEntityPtr> m_entities;
};

using TextureFinderPtr = util::SharedPtr<TextureFinder>;

} // namespace app
