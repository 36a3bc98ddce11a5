#pragma once

#include "engine/core/textures/VLTexture2D.h"
#include "platform/core/Ref.h"
#include "platform/core/RefPtr.h"

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace platform {
class DispatchQueue;
class PngImage;
} // namespace platform

class VLTexturePVR;

// The process-wide store of loaded textures: every image file is loaded once and shared. Files are keyed by
// their standardised name, with the device suffix removed, so "buoy.png" and the "buoy-hd.png" a retina
// phone loads for it are one entry.
//
// Loading is synchronous on the main thread (`addImage`) or in the background (`addImageAsync`): the file is
// read and decoded (PNG) or read and inflated (PVR) on the cache's serial loading queue, and the texture is
// uploaded and cached on the main thread, where the callback then runs. GL textures are made only where the
// main context is current, so no second context is needed. A file is never read twice at once: `addImage`
// of a file whose background load is under way waits for that load's decoding and uploads its image (the
// load then calls back with that texture), so a screen can start its files loading early and take them
// synchronously when it needs them. The dictionary is guarded by a lock and can be asked from any thread;
// textures themselves belong to the main thread.
//
// Returned textures are autoreleased: a caller retains what it keeps.
class VLTextureCache : public Ref {
public:
    using Callback = std::function<void(VLTexture2D*)>;

    static VLTextureCache* sharedTextureCache();
    // Drops the singleton and with it every texture only the cache held. Call it while the GL context lives.
    static void purgeSharedTextureCache();

    VLTextureCache();
    ~VLTextureCache() override;

    // The texture of an image file (PNG, or PVR by its extension), loaded on first use; null (with one log
    // line naming the file) when the file is missing or unreadable. Waits for a background load of the
    // file that is under way rather than reading it again.
    VLTexture2D* addImage(const std::string& path);
    // Loads in the background and calls back on the main thread with the texture, or with null when it
    // cannot be loaded. A name already cached calls back at once, before this returns.
    void addImageAsync(const std::string& path, Callback block);
    // The target-and-selector form: the target is kept alive until it has been called.
    template <class T>
    void addImageAsync(const std::string& path, T* target, void (T::*selector)(VLTexture2D*)) {
        RefPtr<T> keep(target);
        addImageAsync(path, [keep, selector](VLTexture2D* texture) {
            if (keep)
                (keep.get()->*selector)(texture);
        });
    }
    // The texture cached under `key`, else one made from the decoded image and cached under the key unless
    // the key is empty. Null when the image cannot become a texture.
    VLTexture2D* addCGImage(const platform::PngImage* image, const std::string& key);
    VLTexture2D* addPVRImage(const std::string& path);
    VLTexture2D* textureForKey(const std::string& key) const;

    void removeAllTextures();
    // Drops every texture nobody but the cache holds.
    void removeUnusedTextures();
    // Removes every key the texture is stored under.
    void removeTexture(VLTexture2D* texture);
    void removeTextureForKey(const std::string& key);

    // One "Velumo: ..." log line per texture and a summary line.
    void dumpCachedTextureInfo() const;
    std::string description() const override;

    std::size_t count() const;
    std::vector<std::string> allKeys() const;

private:
    struct PendingLoad;

    // Whether a full path names a PVR file (plain, gzip or VLZ).
    static bool isPVRPath(const std::string& fullPath);
    VLTexture2D* cached(const std::string& key) const;
    void store(const std::string& key, VLTexture2D* texture);
    // Main thread: the texture of a background load's decoded file, cached; null when it could not be read
    // or made. Waits for the decoding when it is still under way. A load is uploaded once.
    VLTexture2D* textureOfLoad(const std::string& key, PendingLoad& load);
    // The background load of the key under way, taken out of the list; null when there is none.
    std::shared_ptr<PendingLoad> takePending(const std::string& key);
    // Main thread: makes the texture of a finished background load and calls back.
    void finishAsync(const std::string& key, const std::shared_ptr<PendingLoad>& load, const Callback& block);

    mutable std::mutex _dictMutex;
    std::map<std::string, RefPtr<VLTexture2D>> _textures;
    // The background loads not yet taken by an upload, by key; under the dictionary's lock.
    std::map<std::string, std::shared_ptr<PendingLoad>> _pending;
    std::shared_ptr<platform::DispatchQueue> _loadingQueue;
};
