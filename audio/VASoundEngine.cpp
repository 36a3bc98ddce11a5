/*
 * Maps small buffer ids to OpenAL buffers and plays them on a fixed pool of sources shared out
 * among groups. Construction opens a device and context, then makes buffer names, sources and one
 * group holding every source; the other calls rely on that context being current. A load decodes a
 * file and copies its samples into a buffer slot, and a play looks that slot up, picks a source
 * from the group and starts it. The buffer table is also reached from background loads, so a
 * recursive mutex guards it. Each source remembers its attached buffer, which lets an unload
 * detach it first.
 */
#include "audio/VASoundEngine.h"

#include "audio/VAAsynchBufferLoader.h"
#include "audio/VAAudioDecoder.h"
#include "audio/VABufferLoadRequest.h"
#include "audio/VASoundSource.h"
#include "audio/VAUtilities.h"
#include "platform/core/FrameLoop.h"
#include "platform/core/Log.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/OperationQueue.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>
#include <AL/efx.h>

#include <cstring>
#include <numeric>

using platform::Log;

namespace {

// What OpenAL Soft clears as a context is made without effect sends: its 256 voices, made at once.
constexpr std::size_t kContextClearedBytes = std::size_t{15} << 19;

// Process-wide settings read when an engine starts, as the mixer rate always was.
struct EngineSettings {
    // Held around each read and write of the settings below, so an engine may start on one thread
    // while another changes them.
    std::mutex lock;
    float mixerRate = 44100.0f;
    bool mixerRateSet = false;
    VASoundEngine::Output output = VASoundEngine::Output::DefaultDevice;
};

// A function-local static is built on first use, with thread-safe initialization, so the settings
// can be reached even from another file's static initializers.
EngineSettings& settings() {
    static EngineSettings instance;
    return instance;
}

} // namespace

void VASoundEngine::setOutput(Output output) {
    std::lock_guard guard(settings().lock);
    settings().output = output;
}

VASoundEngine::Output VASoundEngine::output() {
    std::lock_guard guard(settings().lock);
    return settings().output;
}

void VASoundEngine::setMixerSampleRate(float hz) {
    std::lock_guard guard(settings().lock);
    settings().mixerRate = hz;
    settings().mixerRateSet = true;
}

float VASoundEngine::mixerSampleRate() {
    std::lock_guard guard(settings().lock);
    return settings().mixerRate;
}

VASoundEngine::VASoundEngine() {
    // The slots must exist before initOpenAL, which makes one OpenAL buffer name for each of them.
    _buffers.resize(InitialBufferTotal);
    if (initOpenAL()) {
        // Until defineSourceGroups is called, group 0 owns every source. This has to follow
        // initOpenAL, which counts how many sources could be made.
        setUpSourceGroups({_sourceTotal});
        _functioning = true;
        _preMuteGain = masterGain();
        _mute = false;
        _enabled = true;
        testGetGain();
    } else {
        _functioning = false;
    }
}

// Tears down in dependency order: background loads, sources, buffers, context, device. Source and
// buffer deletion need a current context, and a device cannot be closed while it still has one.
VASoundEngine::~VASoundEngine() {
    _loadQueue.reset();
    if (_functioning) {
        stopAllSounds();
        for (int i = 0; i < _sourceTotal; ++i) {
            // OpenAL refuses to delete a buffer that is still attached to a source, so sources let
            // go of theirs before the buffer loop runs.
            alSourcei(_sources[i].sourceId, AL_BUFFER, 0);
            alDeleteSources(1, &_sources[i].sourceId);
        }
        for (BufferInfo& buffer : _buffers)
            alDeleteBuffers(1, &buffer.bufferId);
        alGetError();
    }
    _sourceGroups.clear();
    // Tested apart from _functioning, because initOpenAL can fail with a context already made,
    // when not one source could be generated.
    if (_context) {
        if (alcGetCurrentContext() == _context)
            alcMakeContextCurrent(nullptr);
        alcDestroyContext(_context);
    }
    if (_device)
        alcCloseDevice(_device);
}

// Opens the device the settings ask for, makes its context and fills the buffer and source tables.
// A false return leaves the engine constructed but off, and the destructor cleans up whatever
// device or context remains.
bool VASoundEngine::initOpenAL() {
    const float rate = mixerSampleRate();
    const Output where = output();
    // The Apple mixer-rate extension does not exist here; the rate goes to the context instead.
    if (where == Output::Loopback) {
        // Loopback rendering is an OpenAL Soft extension, so its functions are looked up at run
        // time. All three are needed: one to open the device, one to test the format and one to
        // pull the mix.
        auto open = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(
            alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
        auto supported = reinterpret_cast<LPALCISRENDERFORMATSUPPORTEDSOFT>(
            alcGetProcAddress(nullptr, "alcIsRenderFormatSupportedSOFT"));
        _renderSamples = reinterpret_cast<void (*)(ALCdevice*, void*, int)>(
            alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
        if (!open || !supported || !_renderSamples) {
            Log::warning("audio: OpenAL has no loopback device; sound is off");
            return false;
        }
        _device = open(nullptr);
        // The loopback device is kept only if it can render 16-bit stereo at the chosen rate, the
        // sample layout renderSamples hands out. Otherwise it is closed here and the null check
        // below reports failure.
        if (_device && !supported(_device, static_cast<ALCsizei>(rate), ALC_STEREO_SOFT, ALC_SHORT_SOFT)) {
            alcCloseDevice(_device);
            _device = nullptr;
        }
        _loopback = _device != nullptr;
    } else {
        _device = alcOpenDevice(nullptr);
    }
    if (!_device) {
        Log::warning("audio: no OpenAL device can be opened; sound is off");
        return false;
    }
    // Nothing is sent to effect slots. Without sends each of the voices OpenAL makes with the context (256
    // at once) is smaller: about 0.8 MB less to clear at every start.
    const ALCint attributes[] = {ALC_FREQUENCY,
                                 static_cast<ALCint>(rate),
                                 ALC_FORMAT_CHANNELS_SOFT,
                                 ALC_STEREO_SOFT,
                                 ALC_FORMAT_TYPE_SOFT,
                                 ALC_SHORT_SOFT,
                                 ALC_MAX_AUXILIARY_SENDS,
                                 0,
                                 0};
    // A device plays at its own rate unless asked; the loopback device needs its whole render format.
    const ALCint deviceAttributes[] = {ALC_FREQUENCY, static_cast<ALCint>(rate), ALC_MAX_AUXILIARY_SENDS, 0,
                                       0};
    // The context clears its voices (7.5 MB) as it is made: mapped at once rather than a page fault at a
    // time.
    platform::FrameLoop::populateHeap(kContextClearedBytes);
    _context = alcCreateContext(_device, _loopback ? attributes : deviceAttributes);
    if (!_context) {
        // Without a context there are no sources to play on: the engine stays off rather than pretending.
        Log::warning("audio: the OpenAL device has no context; sound is off");
        alcCloseDevice(_device);
        _device = nullptr;
        return false;
    }
    // Buffer and source calls act on the current context, so this must come before the two
    // generate calls.
    alcMakeContextCurrent(_context);
    generateBuffers(0, static_cast<int>(_buffers.size()) - 1);
    generateSources();
    alGetError();
    return _sourceTotal > 0;
}

// Makes sources until the array is full or OpenAL refuses one. Stopping at the first failure keeps
// the counted sources at indexes 0 to _sourceTotal - 1, the range the loops elsewhere walk.
void VASoundEngine::generateSources() {
    _sourceTotal = 0;
    alGetError();
    for (SourceInfo& source : _sources) {
        source = {};
        alGenSources(1, &source.sourceId);
        if (alGetError() != AL_NO_ERROR) {
            source.sourceId = 0;
            break;
        }
        alSourcei(source.sourceId, AL_BUFFER, 0);
        if (alGetError() != AL_NO_ERROR)
            break;
        source.usable = true;
        ++_sourceTotal;
    }
}

// Both ends are included. A slot whose name cannot be made is marked Failed and the loop goes on,
// so one failure does not cost the later slots.
void VASoundEngine::generateBuffers(int first, int last) {
    for (int i = first; i <= last; ++i) {
        BufferInfo& buffer = _buffers[static_cast<std::size_t>(i)];
        alGetError();
        alGenBuffers(1, &buffer.bufferId);
        buffer.state = alGetError() != AL_NO_ERROR ? BufferState::Failed : BufferState::Unused;
    }
}

// Adds slots at the end and makes names for the new ones only, so existing ids keep their buffers.
// Growing the vector may move its elements: take references into _buffers after this call, not
// before.
bool VASoundEngine::resizeBuffers(int increment) {
    const int first = static_cast<int>(_buffers.size());
    _buffers.resize(_buffers.size() + static_cast<std::size_t>(increment));
    generateBuffers(first, static_cast<int>(_buffers.size()) - 1);
    return true;
}

void VASoundEngine::testGetGain() {
    if (_sourceTotal == 0)
        return;
    const ALuint source = _sources[0].sourceId;
    alSourcef(source, AL_GAIN, 0.0f);
    alSourcef(source, AL_GAIN, 0.7f);
    ALfloat read = 0;
    alGetSourcef(source, AL_GAIN, &read);
    _getGainWorks = read == 0.7f;
    alSourcef(source, AL_GAIN, 1.0f);
    alGetError();
}

bool VASoundEngine::defineSourceGroups(const std::vector<int>& sizes) {
    if (!_functioning)
        return false; // already reported when OpenAL failed to come up
    // The whole list is checked before anything changes. A sum below _sourceTotal is accepted; the
    // leftover sources then belong to no group and are not picked for play.
    long sum = 0;
    for (int size : sizes) {
        if (size < 0) {
            Log::warning("audio: a source group cannot have %d sources; groups unchanged", size);
            return false;
        }
        sum += size;
    }
    if (sum > _sourceTotal) {
        Log::warning("audio: source groups want %ld sources, only %d exist; groups unchanged", sum,
                     _sourceTotal);
        return false;
    }
    // Sounds started under the old groups are stopped, since their sources may fall into a
    // different group afterwards.
    if (!_sourceGroups.empty())
        stopAllSounds();
    setUpSourceGroups(sizes);
    return true;
}

bool VASoundEngine::defineSourceGroups(const int* sizes, int total) {
    if (!sizes || total < 0)
        return false;
    return defineSourceGroups(std::vector<int>(sizes, sizes + total));
}

// Hands out consecutive source indexes and resets rotation, blocking and interruption flags. With
// sizes {8, 24}, group 1 starts at source 8 and its statuses run 16, 18, 20 and so on: index times
// two, with the reservation bit clear.
void VASoundEngine::setUpSourceGroups(const std::vector<int>& sizes) {
    _sourceGroups.assign(sizes.size(), SourceGroup{});
    int first = 0;
    for (std::size_t g = 0; g < sizes.size(); ++g) {
        SourceGroup& group = _sourceGroups[g];
        group.sourceStatuses.resize(static_cast<std::size_t>(sizes[g]));
        for (int j = 0; j < sizes[g]; ++j)
            group.sourceStatuses[static_cast<std::size_t>(j)] = (first + j) * 2;
        first += sizes[g];
    }
}

// Only AL_PLAYING counts; a paused, stopped or never started source reads as not playing.
bool VASoundEngine::sourceIsPlaying(int sourceIndex) const {
    ALint state = 0;
    alGetSourcei(_sources[static_cast<std::size_t>(sourceIndex)].sourceId, AL_SOURCE_STATE, &state);
    return state == AL_PLAYING;
}

// Searches the group once around from startIndex, skipping reserved sources, and in a
// non-interruptible group also those still playing. In a group of 4 with startIndex 2 the order is
// 2, 3, 0, 1; if position 3 is taken, the next search starts at 0. NoSource fits in a positive
// int, so the cast loses nothing.
int VASoundEngine::sourceIndexForSourceGroup(int groupId) {
    if (groupId < 0 || groupId >= static_cast<int>(_sourceGroups.size()))
        return static_cast<int>(NoSource);
    SourceGroup& group = _sourceGroups[static_cast<std::size_t>(groupId)];
    const int total = static_cast<int>(group.sourceStatuses.size());
    if (total == 0)
        return static_cast<int>(NoSource);
    if (group.startIndex >= total)
        group.startIndex = 0;
    group.currentIndex = group.startIndex;
    do {
        const int status = group.sourceStatuses[static_cast<std::size_t>(group.currentIndex)];
        // Bit 0 marks a reservation and the rest is the source index: 6 is source 3 free, 7 is
        // source 3 held.
        if ((status & 1) == 0) {
            const int index = status >> 1;
            // In an interruptible group a playing source is taken too, and the caller stops it.
            // Rotation makes that the source picked longest ago among the unreserved ones.
            if (!group.nonInterruptible || !sourceIsPlaying(index)) {
                group.startIndex = group.currentIndex + 1 >= total ? 0 : group.currentIndex + 1;
                return index;
            }
        }
        group.currentIndex = group.currentIndex + 1 >= total ? 0 : group.currentIndex + 1;
    } while (group.currentIndex != group.startIndex);
    return static_cast<int>(NoSource);
}

// Checks the engine, the buffer and the group block in turn before a source is picked, so a
// refused play does not advance the group's rotation.
std::uint32_t VASoundEngine::playSound(int bufferId, int groupId, float pitch, float pan, float gain,
                                       bool loop) {
    if (!_enabled || !_functioning)
        return Refused;
    ALuint bufferName = 0;
    {
        // validateBufferId takes the same mutex again, which works because it is recursive. The
        // name is copied out so the lock is not held during playback calls.
        std::lock_guard guard(_mutexBufferLoad);
        if (!validateBufferId(bufferId))
            return Refused;
        bufferName = _buffers[static_cast<std::size_t>(bufferId)].bufferId;
    }
    if (groupId < 0 || groupId >= static_cast<int>(_sourceGroups.size()))
        return NoSource;
    if (_sourceGroups[static_cast<std::size_t>(groupId)].groupEnabled)
        return Refused;
    const int index = sourceIndexForSourceGroup(groupId);
    if (index == static_cast<int>(NoSource))
        return NoSource;
    SourceInfo& source = _sources[static_cast<std::size_t>(index)];
    alGetError();
    // OpenAL rejects a change of buffer on a playing source, so an interrupted sound is stopped
    // first.
    if (sourceIsPlaying(index))
        alSourceStop(source.sourceId);
    alSourcei(source.sourceId, AL_BUFFER, static_cast<ALint>(bufferName));
    alSourcef(source.sourceId, AL_PITCH, pitch);
    alSourcei(source.sourceId, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
    alSourcef(source.sourceId, AL_GAIN, gain);
    // Pan becomes the x coordinate: with the listener at its default place, negative is left and
    // positive right. OpenAL positions mono buffers only; stereo ones play unpanned.
    alSource3f(source.sourceId, AL_POSITION, pan, 0.0f, 0.0f);
    // Clears errors from the settings above, so _lastErrorCode tells only whether alSourcePlay
    // itself succeeded.
    alGetError();
    alSourcePlay(source.sourceId);
    _lastErrorCode = alGetError();
    if (_lastErrorCode == AL_NO_ERROR) {
        // unloadBufferLocked finds the sources to detach by this name.
        source.attachedBufferId = bufferName;
        return source.sourceId;
    }
    if (!alcGetCurrentContext())
        platform::NotificationCenter::defaultCenter().post(kBadAlContextNotification);
    return NoSource;
}

// Reserves a source from the group's rotation and wraps it for the caller. Unlike playSound, it
// looks at neither the enabled flag nor the group's block, and it does not start playback.
VASoundSource* VASoundEngine::soundSourceForSound(int bufferId, int groupId) {
    if (!_functioning)
        return nullptr;
    const int index = sourceIndexForSourceGroup(groupId);
    if (index == static_cast<int>(NoSource))
        return nullptr;
    auto source = RefPtr<VASoundSource>::adopt(
        new VASoundSource(_sources[static_cast<std::size_t>(index)].sourceId, index, this));
    // Reserved before the buffer is attached, so that dropping the wrapper on failure has a
    // reservation to undo.
    _lockSource(index, true);
    if (!_soundSourceAttachToBuffer(source.get(), bufferId))
        return nullptr; // the RefPtr's release frees the reservation
    // The source may still carry the pitch, pan, gain and looping of an earlier play, so each is
    // put back to neutral.
    source->setPitch(1.0f);
    source->setPan(0.0f);
    source->setGain(1.0f);
    source->setLooping(false);
    // The local RefPtr gives up its reference on return. The extra one is left to the autorelease
    // pool, so a caller who wants the source for longer must retain it.
    source->retain();
    source->autorelease();
    return source.get();
}

// Sets or clears the reservation bit. A source sits in at most one group, so the search ends at
// the first match; an index outside every group changes nothing.
void VASoundEngine::_lockSource(int sourceIndex, bool lock) {
    for (SourceGroup& group : _sourceGroups) {
        for (int& status : group.sourceStatuses) {
            if ((status >> 1) == sourceIndex) {
                status = lock ? (status | 1) : (status & ~1);
                return;
            }
        }
    }
}

// Points a reserved source at a loaded buffer without starting it. On failure the wrapper's
// recorded sound id and attachedBufferId stay as they were.
bool VASoundEngine::_soundSourceAttachToBuffer(VASoundSource* source, int bufferId) {
    ALuint bufferName = 0;
    {
        std::lock_guard guard(_mutexBufferLoad);
        if (!validateBufferId(bufferId))
            return false;
        bufferName = _buffers[static_cast<std::size_t>(bufferId)].bufferId;
    }
    const int index = static_cast<int>(source->sourceIndex());
    alGetError();
    if (sourceIsPlaying(index))
        alSourceStop(source->sourceName());
    alSourcei(source->sourceName(), AL_BUFFER, static_cast<ALint>(bufferName));
    _lastErrorCode = alGetError();
    if (_lastErrorCode != AL_NO_ERROR)
        return false;
    _sources[static_cast<std::size_t>(index)].attachedBufferId = bufferName;
    source->_setSoundIdRecorded(bufferId);
    return true;
}

void VASoundEngine::_soundSourcePreRelease(VASoundSource* source) {
    _lockSource(static_cast<int>(source->sourceIndex()), false);
}

std::uint32_t VASoundEngine::sourceNameAtIndex(int index) const {
    if (index < 0 || index >= _sourceTotal)
        return 0;
    return _sources[static_cast<std::size_t>(index)].sourceId;
}

// Finds and decodes the file before any lock is taken, so slow decoding does not hold up other
// users of the buffer table. A missing file leaves the slot untouched, while a failed decode
// passes null on and marks it Failed.
bool VASoundEngine::loadBuffer(int bufferId, const std::string& filePath) {
    const std::string path = VAUtilities::fullPathFromRelativePath(filePath);
    if (path.empty()) {
        Log::warning("audio: sound file '%s' not found", filePath.c_str());
        return false;
    }
    const std::optional<VAPcmData> pcm = VAAudioDecoder::decodeFile(path);
    return loadBufferFromData(bufferId, pcm ? &*pcm : nullptr);
}

bool VASoundEngine::loadBufferFromData(int bufferId, const VAPcmData* pcm) {
    if (!pcm)
        return loadBufferFromData(bufferId, nullptr, 0, 0, 0);
    // The size travels on as an int, so anything past 2,147,483,647 bytes is treated as failed
    // data instead of wrapping.
    if (pcm->bytes.size() > static_cast<std::size_t>(INT32_MAX))
        return loadBufferFromData(bufferId, nullptr, 0, 0, 0);
    return loadBufferFromData(bufferId, pcm->bytes.data(), pcm->format, static_cast<int>(pcm->bytes.size()),
                              pcm->frequency);
}

// The other load paths end here. The slot is created or emptied as needed, filled, and marked
// Loaded only once OpenAL has accepted the samples.
bool VASoundEngine::loadBufferFromData(int bufferId, const void* data, int format, int sizeInBytes,
                                       int frequency) {
    std::lock_guard guard(_mutexBufferLoad);
    if (!_functioning || bufferId < 0)
        return false;
    if (bufferId >= static_cast<int>(_buffers.size())) {
        // Growth is rounded up to whole steps of BufferGrowth. With 64 slots and id 70, 7 are
        // missing, so 16 are added and the table holds 80.
        const int missing = bufferId + 1 - static_cast<int>(_buffers.size());
        if (!resizeBuffers((missing + BufferGrowth - 1) / BufferGrowth * BufferGrowth))
            return false;
    }
    BufferInfo& buffer = _buffers[static_cast<std::size_t>(bufferId)];
    if (!data || sizeInBytes <= 0 || frequency <= 0) {
        buffer.state = BufferState::Failed;
        return false;
    }
    // A Loaded or Failed slot gets a fresh OpenAL buffer first. This stops any source still
    // attached to the old one, since OpenAL will not refill a buffer in use.
    if (buffer.state != BufferState::Unused && !unloadBufferLocked(bufferId))
        return false;
    alGetError();
    // OpenAL copies the samples, so the caller's memory can be freed once this returns.
    alBufferData(buffer.bufferId, format, data, sizeInBytes, frequency);
    _lastErrorCode = alGetError();
    if (_lastErrorCode != AL_NO_ERROR) {
        buffer.state = BufferState::Failed;
        return false;
    }
    buffer.format = format;
    buffer.sizeInBytes = sizeInBytes;
    buffer.frequencyInHz = frequency;
    buffer.state = BufferState::Loaded;
    return true;
}

// Progress goes back to 0 before the work is queued, so the loader's own updates are not
// overwritten. The queue is made on the first call and reused afterwards.
void VASoundEngine::loadBuffersAsynchronously(const std::vector<RefPtr<VABufferLoadRequest>>& requests) {
    std::lock_guard guard(_asynchLock);
    _asynchLoadProgress.store(0.0f);
    if (!_loadQueue)
        _loadQueue = std::make_unique<platform::OperationQueue>("VAAsynchBufferLoader");
    RefPtr<VAAsynchBufferLoader> loader =
        RefPtr<VAAsynchBufferLoader>::adopt(new VAAsynchBufferLoader(requests, this));
    // The lambda's RefPtr keeps the loader alive until it has run.
    _loadQueue->add([loader] { loader->main(); });
}

void VASoundEngine::waitForAsynchronousLoads() {
    // The lock is held for the whole wait, so another thread that tries to queue loads meanwhile
    // blocks until this one is done.
    std::lock_guard guard(_asynchLock);
    if (_loadQueue)
        _loadQueue->waitUntilAllOperationsAreFinished();
}

bool VASoundEngine::unloadBuffer(int bufferId) {
    std::lock_guard guard(_mutexBufferLoad);
    return unloadBufferLocked(bufferId);
}

// The caller must hold _mutexBufferLoad. Detaches the buffer from its sources, deletes it and
// makes a new one in the same slot, so the id can be loaded again. True means the slot is empty
// and ready.
bool VASoundEngine::unloadBufferLocked(int bufferId) {
    if (!_functioning || bufferId < 0 || bufferId >= static_cast<int>(_buffers.size()))
        return false;
    BufferInfo& buffer = _buffers[static_cast<std::size_t>(bufferId)];
    for (int i = 0; i < _sourceTotal; ++i) {
        SourceInfo& source = _sources[static_cast<std::size_t>(i)];
        if (source.attachedBufferId != buffer.bufferId)
            continue;
        alGetError();
        alSourceStop(source.sourceId);
        // Setting buffer 0 detaches, which OpenAL allows once the source is stopped. Without it
        // the delete below would fail.
        alSourcei(source.sourceId, AL_BUFFER, 0);
        if (alGetError() == AL_NO_ERROR)
            source.attachedBufferId = 0;
    }
    alGetError();
    alDeleteBuffers(1, &buffer.bufferId);
    if (alGetError() != AL_NO_ERROR) {
        buffer.state = BufferState::Failed;
        return false;
    }
    buffer = {};
    alGenBuffers(1, &buffer.bufferId);
    buffer.state = alGetError() != AL_NO_ERROR ? BufferState::Failed : BufferState::Unused;
    return buffer.state == BufferState::Unused;
}

// Only a Loaded slot passes; Unused, Failed and out-of-range ids do not. Takes the lock itself, so
// it may be called with or without it held.
bool VASoundEngine::validateBufferId(int bufferId) const {
    std::lock_guard guard(_mutexBufferLoad);
    return bufferId >= 0 && bufferId < static_cast<int>(_buffers.size()) &&
           _buffers[static_cast<std::size_t>(bufferId)].state == BufferState::Loaded;
}

float VASoundEngine::bufferDurationInSeconds(int bufferId) const {
    std::lock_guard guard(_mutexBufferLoad);
    if (!validateBufferId(bufferId))
        return -1.0f;
    const BufferInfo& buffer = _buffers[static_cast<std::size_t>(bufferId)];
    // The factor is one over the bytes per stereo or mono frame. For 176,400 bytes of 16-bit
    // stereo at 44,100 Hz: 176,400 x 0.25 / 44,100 = 1 second. Formats not listed give 0, and a
    // buffer that is not loaded gives -1.
    float factor = 0;
    switch (buffer.format) {
    case AL_FORMAT_MONO8:
        factor = 1.0f;
        break;
    case AL_FORMAT_MONO16:
    case AL_FORMAT_STEREO8:
        factor = 0.5f;
        break;
    case AL_FORMAT_STEREO16:
        factor = 0.25f;
        break;
    default:
        break;
    }
    return static_cast<float>(buffer.sizeInBytes) * factor / static_cast<float>(buffer.frequencyInHz);
}

int VASoundEngine::bufferSizeInBytes(int bufferId) const {
    std::lock_guard guard(_mutexBufferLoad);
    return validateBufferId(bufferId) ? _buffers[static_cast<std::size_t>(bufferId)].sizeInBytes : -1;
}

int VASoundEngine::bufferFrequencyInHertz(int bufferId) const {
    std::lock_guard guard(_mutexBufferLoad);
    return validateBufferId(bufferId) ? _buffers[static_cast<std::size_t>(bufferId)].frequencyInHz : -1;
}

VASoundEngine::BufferState VASoundEngine::bufferState(int bufferId) const {
    std::lock_guard guard(_mutexBufferLoad);
    // An id past the table reads as Unused, since loading to it would create the slot.
    if (bufferId < 0 || bufferId >= static_cast<int>(_buffers.size()))
        return BufferState::Unused;
    return _buffers[static_cast<std::size_t>(bufferId)].state;
}

int VASoundEngine::bufferTotal() const {
    std::lock_guard guard(_mutexBufferLoad);
    return static_cast<int>(_buffers.size());
}

// Passing one of playSound's failure values is harmless: OpenAL reports an invalid name and the
// error is discarded.
void VASoundEngine::stopSound(std::uint32_t sourceName) {
    if (!_functioning)
        return;
    alSourceStop(sourceName);
    alGetError();
}

void VASoundEngine::stopSourceGroup(int groupId) {
    if (!_functioning || groupId < 0 || groupId >= static_cast<int>(_sourceGroups.size()))
        return;
    // The shift drops the reservation bit, so sources held by a VASoundSource are stopped as well.
    for (int status : _sourceGroups[static_cast<std::size_t>(groupId)].sourceStatuses)
        alSourceStop(_sources[static_cast<std::size_t>(status >> 1)].sourceId);
    alGetError();
}

void VASoundEngine::stopAllSounds() {
    if (!_functioning)
        return;
    for (int i = 0; i < _sourceTotal; ++i)
        alSourceStop(_sources[static_cast<std::size_t>(i)].sourceId);
    alGetError();
}

// Takes effect at the next search for a source. defineSourceGroups rebuilds the groups, so the
// setting must be made again after it.
void VASoundEngine::setSourceGroupNonInterruptible(int groupId, bool nonInterruptible) {
    if (groupId >= 0 && groupId < static_cast<int>(_sourceGroups.size()))
        _sourceGroups[static_cast<std::size_t>(groupId)].nonInterruptible = nonInterruptible;
}

void VASoundEngine::setSourceGroupEnabled(int groupId, bool enabled) {
    if (groupId < 0 || groupId >= static_cast<int>(_sourceGroups.size()))
        return;
    // The flag is set before the stop, so playSound already refuses the group by the time its
    // sources fall silent.
    _sourceGroups[static_cast<std::size_t>(groupId)].groupEnabled = enabled;
    if (enabled)
        stopSourceGroup(groupId);
}

bool VASoundEngine::sourceGroupEnabled(int groupId) const {
    if (groupId < 0 || groupId >= static_cast<int>(_sourceGroups.size()))
        return false;
    return _sourceGroups[static_cast<std::size_t>(groupId)].groupEnabled;
}

// While muted the listener's gain is 0, so the remembered gain is answered instead.
float VASoundEngine::masterGain() const {
    if (_mute)
        return _preMuteGain;
    ALfloat gain = 0;
    alGetListenerf(AL_GAIN, &gain);
    return gain;
}

// While muted the new gain is only remembered; setMute(false) applies it.
void VASoundEngine::setMasterGain(float gain) {
    if (_mute)
        _preMuteGain = gain;
    else
        alListenerf(AL_GAIN, gain);
}

void VASoundEngine::setMute(bool mute) {
    // Needed for more than speed: muting twice would read the listener's gain of 0 and store it
    // over the real one, say 0.8, and unmuting would then stay silent.
    if (mute == _mute)
        return;
    if (mute) {
        ALfloat gain = 0;
        alGetListenerf(AL_GAIN, &gain);
        _preMuteGain = gain;
        alListenerf(AL_GAIN, 0.0f);
    } else {
        alListenerf(AL_GAIN, _preMuteGain);
    }
    _mute = mute;
}

// Turning off stops every source, and playSound refuses until it is turned on again. Turning on
// does not restart what was stopped.
void VASoundEngine::setEnabled(bool enabled) {
    if (enabled == _enabled)
        return;
    _enabled = enabled;
    if (!enabled)
        stopAllSounds();
}

// The buffer must hold two samples per frame: 256 frames take 512 samples, or 1,024 bytes. A zero
// or negative count returns false and leaves the buffer alone.
bool VASoundEngine::renderSamples(std::int16_t* out, int frames) {
    if (!_loopback || !_device || frames <= 0) {
        if (out && frames > 0)
            std::memset(out, 0, static_cast<std::size_t>(frames) * 2 * sizeof(std::int16_t));
        return false;
    }
    _renderSamples(_device, out, frames);
    return true;
}
