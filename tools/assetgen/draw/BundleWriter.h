#pragma once

#include "platform/core/PngImage.h"
#include "tools/assetgen/draw/PixelCanvas.h"

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace assetgen {

// Owns the output folder of one generator run. Every file goes through here, named relative to the bundle
// root with '/' separators, and is written atomically, so an interrupted run never leaves a torn asset.
// A failed write does not stop the run: it is recorded with the file's name and the reason, so one run
// reports every broken asset at once, and the caller decides the exit status from ok().
class BundleWriter {
public:
    explicit BundleWriter(std::filesystem::path root);

    const std::filesystem::path& root() const { return root_; }

    // The game's version the bundle is drawn for, as its Info.plist states it.
    const std::string& version() const { return version_; }
    void setVersion(std::string version) { version_ = std::move(version); }

    // Creates the root folder; false (and a recorded failure) when that is impossible.
    bool prepare();
    // Creates a subfolder of the bundle, and any missing parents.
    bool makeFolder(std::string_view relative);

    bool writePng(std::string_view relative, const platform::PngImage& image);
    bool writeText(std::string_view relative, std::string_view text);
    bool writeBytes(std::string_view relative, std::span<const std::uint8_t> bytes);
    // A loose image painted at half its point size: "STEM.png" at two pixels per art pixel and
    // "STEM-hd.png" at four.
    bool writeHalfSizeArt(std::string_view stem, const PixelCanvas& art);

    // For failures that are not about one file, such as a drawing step that gave up.
    void recordFailure(std::string message) { failures_.push_back(std::move(message)); }

    bool ok() const { return failures_.empty(); }
    // One line per failure, each naming the file concerned.
    const std::vector<std::string>& failures() const { return failures_; }
    // Relative names of the files written, in the order they were written.
    const std::vector<std::string>& written() const { return written_; }

private:
    // Checks the name and makes its parent folder; the full path on success.
    bool target(std::string_view relative, std::filesystem::path& out);
    bool fail(std::string_view relative, const std::string& why);

    std::filesystem::path root_;
    std::string version_ = "0.0.0";
    std::vector<std::string> failures_;
    std::vector<std::string> written_;
};

} // namespace assetgen
