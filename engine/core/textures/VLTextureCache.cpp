#include "engine/core/textures/VLTextureCache.h"

#include "engine/core/textures/VLTexturePVR.h"

#include "engine/core/base/VLThreadBlocks.h"
#include "engine/core/files/VLFileUtils.h"
#include "platform/core/DispatchQueue.h"
#include "platform/core/Log.h"
#include "platform/core/PngImage.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <future>

using platform::Log;

namespace {

struct SharedSlot {
    std::mutex mutex;
    RefPtr<VLTextureCache> cache;
};

SharedSlot& textureCacheSlot() {
    static SharedSlot slot;
    return slot;
}

std::string standardKey(const std::string& path) {
    return VLFileUtils::sharedFileUtils()->standarizePath(path);
}

} // namespace

// What the loading queue made of a file: a decoded PNG or a read PVR, or neither when it could not.
struct VLTextureCache::PendingLoad {
    struct Decoded {
        std::shared_ptr<platform::PngImage> image;
        RefPtr<VLTexturePVR> pvr;
        int resolution = kVLResolutionUnknown;
    };
    std::shared_future<Decoded> decoded;
    // The texture made of it, on the main thread, by whichever of addImage and the callback came first. The
    // other takes this one even after a purge has dropped it from the dictionary: uploading the picture
    // again would give the name a second texture, and store it behind the purge's back.
    RefPtr<VLTexture2D> texture;
};

VLTextureCache* VLTextureCache::sharedTextureCache() {
    SharedSlot& slot = textureCacheSlot();
    std::lock_guard lock(slot.mutex);
    if (!slot.cache)
        slot.cache = RefPtr<VLTextureCache>::make();
    return slot.cache.get();
}

void VLTextureCache::purgeSharedTextureCache() {
    RefPtr<VLTextureCache> old;
    {
        std::lock_guard lock(textureCacheSlot().mutex);
        old = std::move(textureCacheSlot().cache);
    }
    // Released outside the lock: the cache's end waits for its loading queue to finish.
}

VLTextureCache::VLTextureCache()
    : _loadingQueue(platform::DispatchQueue::serial("com.wakeloop.textureLoader")) {}

VLTextureCache::~VLTextureCache() {
    // Finishes the decodes already queued; their results reach the main thread to find the cache gone,
    // and their callbacks get null.
    _loadingQueue.reset();
    std::lock_guard lock(_dictMutex);
    _textures.clear();
}

bool VLTextureCache::isPVRPath(const std::string& fullPath) {
    std::string lower = fullPath;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return std::tolower(c); });
    return lower.ends_with(".pvr") || lower.ends_with(".pvr.gz") || lower.ends_with(".pvr.vlz");
}

VLTexture2D* VLTextureCache::cached(const std::string& key) const {
    std::lock_guard lock(_dictMutex);
    const auto it = _textures.find(key);
    return it == _textures.end() ? nullptr : it->second.get();
}

void VLTextureCache::store(const std::string& key, VLTexture2D* texture) {
    RefPtr<VLTexture2D> replaced;
    std::lock_guard lock(_dictMutex);
    RefPtr<VLTexture2D>& slot = _textures[key];
    replaced = std::move(slot);
    slot = texture;
}

VLTexture2D* VLTextureCache::textureForKey(const std::string& key) const {
    return cached(key);
}

std::size_t VLTextureCache::count() const {
    std::lock_guard lock(_dictMutex);
    return _textures.size();
}

std::vector<std::string> VLTextureCache::allKeys() const {
    std::lock_guard lock(_dictMutex);
    std::vector<std::string> keys;
    keys.reserve(_textures.size());
    for (const auto& entry : _textures)
        keys.push_back(entry.first);
    return keys;
}

VLTexture2D* VLTextureCache::addImage(const std::string& path) {
    const std::string key = standardKey(path);
    if (VLTexture2D* texture = cached(key))
        return texture;
    // A load that could not read the file said why; the file is looked for again below.
    if (const std::shared_ptr<PendingLoad> pending = takePending(key))
        if (VLTexture2D* texture = textureOfLoad(key, *pending))
            return texture;

    int resolution = kVLResolutionUnknown;
    const std::string fullPath = VLFileUtils::sharedFileUtils()->fullPathForFilename(path, &resolution);
    if (fullPath.empty()) {
        Log::error("VLTextureCache: no image '%s' in the bundle", path.c_str());
        return nullptr;
    }
    if (isPVRPath(fullPath))
        return addPVRImage(key);

    std::string error;
    std::optional<platform::PngImage> image = platform::PngImage::read(fullPath, &error);
    if (!image) {
        Log::error("VLTextureCache: cannot read image '%s': %s", fullPath.c_str(), error.c_str());
        return nullptr;
    }
    auto* texture = newAutoreleased<VLTexture2D>();
    if (!texture->initWithDecodedImage(*image, resolution)) {
        Log::error("VLTextureCache: image '%s' (%dx%d) cannot become a texture here", fullPath.c_str(),
                   image->width, image->height);
        return nullptr;
    }
    store(key, texture);
    return texture;
}

VLTexture2D* VLTextureCache::addPVRImage(const std::string& path) {
    const std::string key = standardKey(path);
    if (VLTexture2D* texture = cached(key))
        return texture;
    auto* texture = newAutoreleased<VLTexture2D>();
    if (!texture->initWithPVRFile(key))
        return nullptr; // the texture said why
    store(key, texture);
    return texture;
}

VLTexture2D* VLTextureCache::addCGImage(const platform::PngImage* image, const std::string& key) {
    if (!key.empty())
        if (VLTexture2D* texture = cached(key))
            return texture;
    auto* texture = newAutoreleased<VLTexture2D>();
    if (!texture->initWithCGImage(image, kVLResolutionUnknown))
        return nullptr;
    if (!key.empty())
        store(key, texture);
    return texture;
}

void VLTextureCache::addImageAsync(const std::string& path, Callback block) {
    const std::string key = standardKey(path);
    if (VLTexture2D* texture = cached(key)) {
        if (block)
            block(texture);
        return;
    }
    auto promise = std::make_shared<std::promise<PendingLoad::Decoded>>();
    auto load = std::make_shared<PendingLoad>(PendingLoad{promise->get_future().share(), nullptr});
    {
        // A load of the key already under way stays the one addImage waits for.
        std::lock_guard lock(_dictMutex);
        _pending.try_emplace(key, load);
    }
    WeakRef<VLTextureCache> self(this);
    _loadingQueue->async([self, key, path, promise, load, block = std::move(block)]() mutable {
        PendingLoad::Decoded decoded;
        const std::string fullPath =
            VLFileUtils::sharedFileUtils()->fullPathForFilename(path, &decoded.resolution);
        if (fullPath.empty()) {
            Log::error("VLTextureCache: no image '%s' in the bundle", path.c_str());
        } else if (isPVRPath(fullPath)) {
            // Reading and inflating are the slow part and happen here; the upload waits for the main thread.
            decoded.pvr = RefPtr<VLTexturePVR>::make();
            if (!decoded.pvr->readContentsOfFile(fullPath)) {
                Log::error("VLTextureCache: cannot read PVR file '%s'", fullPath.c_str());
                decoded.pvr = nullptr;
            }
        } else {
            std::string error;
            if (auto image = platform::PngImage::read(fullPath, &error))
                decoded.image = std::make_shared<platform::PngImage>(std::move(*image));
            else
                Log::error("VLTextureCache: cannot read image '%s': %s", fullPath.c_str(), error.c_str());
        }
        promise->set_value(std::move(decoded));
        // The promise is let go before the post and the load and the callback move on, not copies of them:
        // once the main thread has used them what they hold (the decoded picture, a texture's name, a
        // target kept alive) may go, and the last of it must go there, never here after the call.
        promise.reset();
        vlPerformBlock(platform::DispatchQueue::main(),
                       [self, key, load = std::move(load), block = std::move(block)] {
                           if (VLTextureCache* cache = self.get())
                               cache->finishAsync(key, load, block);
                           else if (block)
                               block(nullptr);
                       });
    });
}

std::shared_ptr<VLTextureCache::PendingLoad> VLTextureCache::takePending(const std::string& key) {
    std::lock_guard lock(_dictMutex);
    const auto it = _pending.find(key);
    if (it == _pending.end())
        return nullptr;
    std::shared_ptr<PendingLoad> load = std::move(it->second);
    _pending.erase(it);
    return load;
}

VLTexture2D* VLTextureCache::textureOfLoad(const std::string& key, PendingLoad& load) {
    // An earlier load of the same name may have finished meanwhile; its texture wins.
    if (VLTexture2D* texture = cached(key))
        return texture;
    if (load.texture)
        return load.texture.get();
    const PendingLoad::Decoded& decoded = load.decoded.get();
    if (decoded.pvr) {
        auto* made = newAutoreleased<VLTexture2D>();
        if (!made->initWithPVRContents(decoded.pvr.get(), decoded.resolution, key))
            return nullptr;
        store(key, made);
        load.texture = made;
        return made;
    }
    if (decoded.image) {
        auto* made = newAutoreleased<VLTexture2D>();
        // The decoded picture serves this one upload: the load is out of the list, and a failed one reads the
        // file anew.
        if (!made->initWithDecodedImage(*decoded.image, decoded.resolution)) {
            Log::error("VLTextureCache: image '%s' (%dx%d) cannot become a texture here", key.c_str(),
                       decoded.image->width, decoded.image->height);
            return nullptr;
        }
        store(key, made);
        load.texture = made;
        return made;
    }
    return nullptr;
}

void VLTextureCache::finishAsync(const std::string& key, const std::shared_ptr<PendingLoad>& load,
                                 const Callback& block) {
    {
        // Done with, unless addImage took it first or it is another load's entry.
        std::lock_guard lock(_dictMutex);
        if (const auto it = _pending.find(key); it != _pending.end() && it->second == load)
            _pending.erase(it);
    }
    VLTexture2D* texture = textureOfLoad(key, *load);
    if (block)
        block(texture);
}

void VLTextureCache::removeAllTextures() {
    std::map<std::string, RefPtr<VLTexture2D>> old;
    std::lock_guard lock(_dictMutex);
    old.swap(_textures);
}

void VLTextureCache::removeUnusedTextures() {
    std::vector<RefPtr<VLTexture2D>> unused;
    std::lock_guard lock(_dictMutex);
    for (auto it = _textures.begin(); it != _textures.end();) {
        if (it->second->retainCount() == 1) {
            unused.push_back(std::move(it->second));
            it = _textures.erase(it);
        } else {
            ++it;
        }
    }
}

void VLTextureCache::removeTexture(VLTexture2D* texture) {
    if (!texture)
        return;
    RefPtr<VLTexture2D> keep(texture);
    std::lock_guard lock(_dictMutex);
    std::erase_if(_textures, [texture](const auto& entry) { return entry.second.get() == texture; });
}

void VLTextureCache::removeTextureForKey(const std::string& key) {
    RefPtr<VLTexture2D> removed;
    std::lock_guard lock(_dictMutex);
    const auto it = _textures.find(key);
    if (it == _textures.end())
        return;
    removed = std::move(it->second);
    _textures.erase(it);
}

void VLTextureCache::dumpCachedTextureInfo() const {
    std::lock_guard lock(_dictMutex);
    unsigned long totalBytes = 0;
    for (const auto& [key, texture] : _textures) {
        const int bpp = texture->bitsPerZozazForFormat();
        const unsigned long bytes = static_cast<unsigned long>(texture->pixelsWide()) *
                                    texture->pixelsHigh() * static_cast<unsigned>(bpp) / 8;
        totalBytes += bytes;
        Log::info("Velumo: \"%s\"\trc=%u\tid=%u\t%u x %u\t@ %d bpp =>\t%lu KB", key.c_str(),
                  texture->retainCount(), texture->name(), texture->pixelsWide(), texture->pixelsHigh(), bpp,
                  bytes / 1024);
    }
    Log::info("Velumo: VLTextureCache dumpDebugInfo:\t%zu textures,\tfor %lu KB (%.2f MB)", _textures.size(),
              totalBytes / 1024, static_cast<double>(totalBytes) / (1024.0 * 1024.0));
}

std::string VLTextureCache::description() const {
    std::string keys;
    for (const std::string& key : allKeys())
        keys += (keys.empty() ? "" : ", ") + key;
    char head[96];
    std::snprintf(head, sizeof head,
                  "<VLTextureCache = %p | num of textures =  %zu | keys: ", static_cast<const void*>(this),
                  count());
    return head + ("(" + keys + ")>");
}
