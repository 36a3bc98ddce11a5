/*
 * Turns relative bundle names into files under one root and keeps a list of what was written and a
 * list of what failed. The PNG and byte writers first pass through target(), which vets the name
 * and makes the parent folder, and add the name to written_ only once the file is out. Failures
 * are never removed, so a single one keeps ok() false for the rest of the run.
 */
#include "tools/assetgen/draw/BundleWriter.h"

#include "platform/core/AtomicFile.h"

#include <algorithm>
#include <system_error>

namespace assetgen {

namespace {

// A bundle name must stay inside the bundle and mean the same file on every platform the game ships to.
std::string invalidName(std::string_view relative) {
    // The empty case must come first, because front() on an empty view is undefined.
    if (relative.empty())
        return "the name is empty";
    if (relative.front() == '/')
        return "the name is absolute";
    if (relative.find('\\') != std::string_view::npos)
        return "the name holds a backslash; bundle names use '/'";
    // Checks the parts between slashes. "sheets/boats.png" gives "sheets", then "boats.png", after
    // which start is 17, past the size of 16. The <= grants one more pass when a slash ends the
    // name, so "sheets/" yields an empty last part and is refused.
    std::size_t start = 0;
    while (start <= relative.size()) {
        const std::size_t end = std::min(relative.find('/', start), relative.size());
        const std::string_view part = relative.substr(start, end - start);
        if (part.empty() || part == "." || part == "..")
            return "the name has an empty, '.' or '..' part";
        start = end + 1;
    }
    // An empty result means the name is valid; callers test for that.
    return {};
}

} // namespace

BundleWriter::BundleWriter(std::filesystem::path root) : root_(std::move(root)) {}

// Returns false in every case, so a caller can record and leave in one statement.
bool BundleWriter::fail(std::string_view relative, const std::string& why) {
    failures_.push_back((root_ / std::filesystem::path(relative)).string() + ": " + why);
    return false;
}

bool BundleWriter::prepare() {
    std::error_code ec;
    std::filesystem::create_directories(root_, ec);
    // An existing folder is no error to create_directories, so success is judged by the error code
    // and by what now stands at the path.
    if (ec || !std::filesystem::is_directory(root_, ec)) {
        failures_.push_back(root_.string() + ": cannot create the bundle folder" +
                            (ec ? ": " + ec.message() : std::string(": a file is in the way")));
        return false;
    }
    return true;
}

bool BundleWriter::makeFolder(std::string_view relative) {
    if (const std::string why = invalidName(relative); !why.empty())
        return fail(relative, why);
    const std::filesystem::path path = root_ / std::filesystem::path(relative);
    std::error_code ec;
    std::filesystem::create_directories(path, ec);
    if (ec || !std::filesystem::is_directory(path, ec))
        return fail(relative, "cannot create the folder" + (ec ? ": " + ec.message() : std::string()));
    return true;
}

// The path in out may be used only when this returns true, since it is set before the folder is
// made.
bool BundleWriter::target(std::string_view relative, std::filesystem::path& out) {
    if (const std::string why = invalidName(relative); !why.empty())
        return fail(relative, why);
    // Two generators writing one name is a bug in the generator: the second would silently win.
    if (std::find(written_.begin(), written_.end(), relative) != written_.end())
        return fail(relative, "written twice in one run");
    out = root_ / std::filesystem::path(relative);
    const std::filesystem::path parent = out.parent_path();
    std::error_code ec;
    std::filesystem::create_directories(parent, ec);
    if (ec || !std::filesystem::is_directory(parent, ec))
        return fail(relative, "cannot create its folder" + (ec ? ": " + ec.message() : std::string()));
    return true;
}

bool BundleWriter::writePng(std::string_view relative, const platform::PngImage& image) {
    std::filesystem::path path;
    if (!target(relative, path))
        return false;
    std::string error;
    if (!image.write(path.string(), &error))
        return fail(relative, error);
    // Recorded only after success, so a failed write leaves the name free for another attempt.
    written_.emplace_back(relative);
    return true;
}

bool BundleWriter::writeHalfSizeArt(std::string_view stem, const PixelCanvas& art) {
    const std::string name(stem);
    const bool base = writePng(name + ".png", art.scaled(2).image());
    // The base result stands on the right of && so that the "-hd" file is attempted even when the
    // first write failed, and both failures get recorded.
    return writePng(name + "-hd.png", art.scaled(4).image()) && base;
}

bool BundleWriter::writeText(std::string_view relative, std::string_view text) {
    // Views the characters as bytes without copying; no terminator is added.
    return writeBytes(relative, std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

bool BundleWriter::writeBytes(std::string_view relative, std::span<const std::uint8_t> bytes) {
    std::filesystem::path path;
    if (!target(relative, path))
        return false;
    std::string error;
    if (!platform::AtomicFile::write(path.string(), bytes, &error))
        return fail(relative, error);
    written_.emplace_back(relative);
    return true;
}

} // namespace assetgen
