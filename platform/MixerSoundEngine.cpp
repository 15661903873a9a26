#include "platform/MixerSoundEngine.h"

#include "platform/Clock.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#define OV_EXCLUDE_STATIC_CALLBACKS
#include <vorbis/vorbisfile.h>

namespace platform {

namespace {

// Music, the thrust and hydraulic loops, alarms and a burst of effects play together; the
// mixer's default of 8 channels is far too few. More are added when all are busy.
constexpr int kFirstChannels = 32;
constexpr int kMaxChannels = 256;
// The music channel's place among the channels' end flags.
constexpr int kMusic = kMaxChannels;
constexpr int kOutputChannels = 2;
constexpr int kBufferSamples = 1024;
constexpr int kReadBytes = 4096;

// SDL_mixer has one global state and completion callbacks without a user pointer.
std::atomic<MixerSoundEngine*> openEngine{nullptr};

// A test's choice of engine (createSoundEngine).
std::mutex factoryMutex;
SoundEngineFactory testFactory;

int toMixerVolume(float volume) {
    if (!(volume > 0.0f)) {
        return 0;
    }
    if (volume >= 1.0f) {
        return MIX_MAX_VOLUME;
    }
    return static_cast<int>(std::lround(volume * MIX_MAX_VOLUME));
}

// Holds the audio thread off while a channel's state changes in several steps.
class AudioLock {
public:
    AudioLock() { SDL_LockAudio(); }
    ~AudioLock() { SDL_UnlockAudio(); }
    AudioLock(const AudioLock&) = delete;
    AudioLock& operator=(const AudioLock&) = delete;
};

// What the pages of an Ogg Vorbis file say, read without decoding anything: the channels and
// rate from its identification header, the length from the position of its last page, and
// whether that page ends the stream (a file cut short ends without such a page).
struct OggHeaders {
    bool vorbis = false; // the first page holds a Vorbis identification header
    int channels = 0;
    long rate = 0;
    std::int64_t frames = 0;
    bool ended = false;
};

std::uint32_t littleEndian32(const unsigned char* p) {
    return std::uint32_t{p[0]} | (std::uint32_t{p[1]} << 8) | (std::uint32_t{p[2]} << 16) |
           (std::uint32_t{p[3]} << 24);
}

// An Ogg page header at p with `available` bytes from it: the capture pattern, version 0 and a
// segment table that fits. Answers the header's length, or 0.
std::size_t oggPageHeader(const unsigned char* p, std::size_t available) {
    constexpr std::size_t kFixed = 27;
    if (available < kFixed || std::memcmp(p, "OggS", 4) != 0 || p[4] != 0) {
        return 0;
    }
    const std::size_t length = kFixed + p[26];
    return length <= available ? length : 0;
}

// Reads the first page (the identification header) and the last page of one logical stream
// (the same serial number: a chained file is none of ours). False for a file that is not such
// an Ogg Vorbis file with a length (headers.vorbis tells a damaged one from another kind of
// file); the decoder checks the rest when it decodes. A file that does not open is said in why.
bool readOggHeaders(const std::string& fileName, OggHeaders& headers, std::string& why) {
    std::FILE* file = std::fopen(fileName.c_str(), "rb");
    if (file == nullptr) {
        why = std::strerror(errno);
        return false;
    }
    // The first page holds the 30-byte identification packet right after its header.
    unsigned char first[27 + 255 + 30];
    const std::size_t firstBytes = std::fread(first, 1, sizeof first, file);
    // A page is at most 27 + 255 + 255 * 255 bytes: the last one starts within that of the end.
    constexpr long kLastPageSpan = 27 + 255 + 255 * 255;
    std::vector<unsigned char> tail;
    if (std::fseek(file, 0, SEEK_END) == 0) {
        const long size = std::ftell(file);
        const long from = std::max(0L, size - kLastPageSpan);
        if (size > 0 && std::fseek(file, from, SEEK_SET) == 0) {
            tail.resize(static_cast<std::size_t>(size - from));
            tail.resize(std::fread(tail.data(), 1, tail.size(), file));
        }
    }
    std::fclose(file);

    const std::size_t header = oggPageHeader(first, firstBytes);
    if (header == 0 || firstBytes < header + 30) {
        return false;
    }
    const unsigned char* packet = first + header;
    if (packet[0] != 1 || std::memcmp(packet + 1, "vorbis", 6) != 0 ||
        littleEndian32(packet + 7) != 0) {
        return false;
    }
    headers.vorbis = true;
    headers.channels = packet[11];
    headers.rate = static_cast<long>(littleEndian32(packet + 12));
    const std::uint32_t serial = littleEndian32(first + 14);
    for (std::size_t at = tail.size() >= 27 ? tail.size() - 27 + 1 : 0; at-- > 0;) {
        const std::size_t available = tail.size() - at;
        const std::size_t pageHeader = oggPageHeader(tail.data() + at, available);
        if (pageHeader == 0 || littleEndian32(tail.data() + at + 14) != serial) {
            continue;
        }
        // A page whose body the file cuts off is no last page.
        std::size_t body = 0;
        for (std::size_t i = 27; i < pageHeader; ++i) {
            body += tail[at + i];
        }
        if (pageHeader + body > available) {
            continue;
        }
        std::int64_t granule = 0;
        for (int i = 7; i >= 0; --i) {
            granule = (granule << 8) | tail[at + 6 + static_cast<std::size_t>(i)];
        }
        headers.frames = granule;
        constexpr unsigned char kEndOfStream = 0x04;
        headers.ended = (tail[at + 5] & kEndOfStream) != 0;
        break;
    }
    return headers.channels > 0 && headers.rate > 0 && headers.frames > 0;
}

// The mixer's output format.
struct MixerFormat {
    int rate = 0;
    Uint16 format = 0;
    int channels = 0;
};

MixerFormat mixerFormat() {
    MixerFormat mixer;
    Mix_QuerySpec(&mixer.rate, &mixer.format, &mixer.channels);
    return mixer;
}

// Whether the file decodes straight into the mixer's format: 16-bit samples at the mixer's rate,
// with as many channels as the mixer or one channel for a stereo mixer (doubled while decoding,
// as SDL's own conversion does).
bool decodesStraight(const OggHeaders& headers, const MixerFormat& mixer) {
    return mixer.format == AUDIO_S16SYS && headers.rate == mixer.rate &&
           (headers.channels == mixer.channels || (headers.channels == 1 && mixer.channels == 2));
}

// A chunk that plays the first bytes of the buffer (from malloc or calloc) and owns it: freeing
// the chunk frees the buffer. Null, with the buffer freed, when the mixer makes no chunk.
Mix_Chunk* owningChunk(Uint8* buffer, std::size_t bytes) {
    Mix_Chunk* chunk = Mix_QuickLoad_RAW(buffer, static_cast<Uint32>(bytes));
    if (chunk == nullptr) {
        std::free(buffer);
        return nullptr;
    }
    chunk->allocated = 1;
    return chunk;
}

// Names a sound file that does not decode whole, and what of it plays.
void sayDamaged(const std::string& fileName, const std::string& why, double playsSeconds) {
    if (playsSeconds > 0.0) {
        std::printf("MixerSoundEngine::decode: %s is damaged (%s); it plays the %.2f s decoded "
                    "before the damage\n",
                    fileName.c_str(), why.c_str(), playsSeconds);
    } else {
        std::printf("MixerSoundEngine::decode: %s is damaged (%s); it plays nothing\n",
                    fileName.c_str(), why.c_str());
    }
    std::fflush(stdout);
}

// The mixer's own loader, for a file that does not decode straight after all; a file it does not
// read either, or reads shorter than the length its last page gave, is named.
Mix_Chunk* mixerLoad(const std::string& fileName, std::int64_t expectedFrames,
                     const MixerFormat& mixer) {
    Mix_Chunk* chunk = Mix_LoadWAV(fileName.c_str());
    if (chunk == nullptr) {
        sayDamaged(fileName, std::string("it does not decode: ") + Mix_GetError(), 0.0);
        return nullptr;
    }
    const auto frames = static_cast<std::int64_t>(chunk->alen / (2 * mixer.channels));
    if (frames < expectedFrames) {
        sayDamaged(fileName, "it ends before the length its last page gives",
                   static_cast<double>(frames) / static_cast<double>(mixer.rate));
    }
    return chunk;
}

// What vorbisfile's read answered when it stopped, in words.
std::string readFailure(long read) {
    switch (read) {
    case 0:
        return "it ends before the length its last page gives";
    case OV_HOLE:
        return "a page is missing or corrupt";
    case OV_EBADLINK:
        return "a section of its stream is corrupt";
    default:
        return "its stream does not decode (error " + std::to_string(read) + ")";
    }
}

// Decodes an Ogg Vorbis file that decodesStraight into a chunk of one exactly sized buffer: the
// samples are decoded into its end and, for a mono file, spread over both channels from its
// start (each sample read before its place is written). A damaged file (one that stops decoding,
// or decodes to less than expectedFrames, the length its last page gave when it was added) keeps
// what decoded before the damage, and is named; one that turns out not to decode straight after
// all is left to the mixer's own loader. Null when nothing decodes, or when cancel is set while it
// decodes.
Mix_Chunk* decodeOgg(const std::string& fileName, std::int64_t expectedFrames,
                     const MixerFormat& mixer, const std::atomic<bool>& cancel) {
    OggVorbis_File file;
    if (ov_fopen(fileName.c_str(), &file) != 0) {
        // Not what its first and last pages promised: the mixer's own loader has a try.
        return mixerLoad(fileName, expectedFrames, mixer);
    }
    const vorbis_info* info = ov_info(&file, -1);
    const ogg_int64_t frames = ov_pcm_total(&file, -1);
    if (info == nullptr || frames <= 0 || ov_streams(&file) != 1 || info->rate != mixer.rate ||
        !(info->channels == mixer.channels || (info->channels == 1 && mixer.channels == 2))) {
        ov_clear(&file);
        return mixerLoad(fileName, expectedFrames, mixer);
    }
    const auto fileChannels = static_cast<std::size_t>(info->channels);
    const auto outputChannels = static_cast<std::size_t>(mixer.channels);
    const std::size_t bytes = static_cast<std::size_t>(frames) * outputChannels * 2;
    const std::size_t decodedBytes = static_cast<std::size_t>(frames) * fileChannels * 2;
    // Allocated with malloc: the chunk frees its buffer with free.
    auto* buffer = static_cast<Uint8*>(std::malloc(bytes));
    if (buffer == nullptr) {
        ov_clear(&file);
        return nullptr;
    }
    char* decoded = reinterpret_cast<char*>(buffer) + (bytes - decodedBytes);
    const int bigEndian = SDL_BYTEORDER == SDL_BIG_ENDIAN ? 1 : 0;
    std::size_t got = 0;
    long read = 0;
    int section = 0;
    while (got < decodedBytes) {
        if (cancel) {
            ov_clear(&file);
            std::free(buffer);
            return nullptr;
        }
        const int ask = static_cast<int>(std::min<std::size_t>(decodedBytes - got, kReadBytes));
        read = ov_read(&file, decoded + got, ask, bigEndian, 2, 1, &section);
        if (read <= 0) {
            break;
        }
        got += static_cast<std::size_t>(read);
    }
    ov_clear(&file);
    const std::size_t decodedFrames = got / (fileChannels * 2);
    if (got < decodedBytes || frames < expectedFrames) {
        // vorbisfile's own length stops at the last page it finds whole and sound.
        sayDamaged(fileName, got < decodedBytes ? readFailure(read) : readFailure(0),
                   static_cast<double>(decodedFrames) / static_cast<double>(mixer.rate));
    }
    if (decodedFrames == 0) {
        std::free(buffer);
        return nullptr;
    }
    if (fileChannels != outputChannels) {
        auto* out = reinterpret_cast<Sint16*>(buffer);
        const auto* in = reinterpret_cast<const Sint16*>(decoded);
        for (std::size_t i = 0; i < decodedFrames; ++i) {
            const Sint16 sample = in[i];
            out[2 * i] = sample;
            out[2 * i + 1] = sample;
        }
    }
    return owningChunk(buffer, decodedFrames * outputChannels * 2);
}

class FileDecoder : public MixerDecoder {
public:
    Mix_Chunk* decode(const SoundSource& source, std::int64_t frames,
                      const std::atomic<bool>& cancel) override {
        return decodeOgg(source.name(), frames, mixerFormat(), cancel);
    }
};

// A chunk of the mixer's format holding the file's frames of silence; null when the memory can't
// be had.
class SilenceDecoder : public MixerDecoder {
public:
    Mix_Chunk* decode(const SoundSource&, std::int64_t frames, const std::atomic<bool>&) override {
        const std::size_t bytes =
            static_cast<std::size_t>(frames) * static_cast<std::size_t>(mixerFormat().channels) * 2;
        auto* buffer = static_cast<Uint8*>(std::calloc(bytes, 1));
        return buffer != nullptr ? owningChunk(buffer, bytes) : nullptr;
    }
};

} // namespace

// A sound file of the engine: decoded into a chunk (at once, or waiting for the decoder) or
// streamed as music.
class MixerSource : public SoundSource {
public:
    enum class State { Waiting, Decoding, Ready };

    MixerSource(std::string name, float seconds, bool streamedSource)
        : SoundSource(std::move(name), seconds), streamed(streamedSource) {}
    // Freeing a chunk halts every channel that plays it, freeing music halts it if it plays.
    ~MixerSource() override {
        if (chunk != nullptr) {
            Mix_FreeChunk(chunk);
        }
        if (music != nullptr) {
            Mix_FreeMusic(music);
        }
    }

    const bool streamed;
    // The length of a source that decodes straight, from its file's last page.
    std::int64_t frames = 0;
    // A decoded source's state and chunk, under the engine's decoder lock until Ready; the
    // chunk stays null when nothing decoded.
    State state = State::Ready;
    Mix_Chunk* chunk = nullptr;
    // A streamed source's music, opened at its first play (main thread).
    Mix_Music* music = nullptr;
    bool musicRefused = false;
};

std::unique_ptr<MixerDecoder> fileDecoder() {
    return std::make_unique<FileDecoder>();
}

std::unique_ptr<MixerDecoder> silenceDecoder() {
    return std::make_unique<SilenceDecoder>();
}

std::unique_ptr<SoundEngine> createSoundEngine() {
    {
        std::lock_guard<std::mutex> lock(factoryMutex);
        if (testFactory) {
            return testFactory();
        }
    }
    return MixerSoundEngine::open();
}

void setSoundEngineFactory(SoundEngineFactory factory) {
    std::lock_guard<std::mutex> lock(factoryMutex);
    testFactory = std::move(factory);
}

MixerSoundEngine::MixerSoundEngine(std::unique_ptr<MixerDecoder> decoder)
    : decoder_(std::move(decoder)), ended_(new std::atomic<bool>[kMaxChannels + 1]) {
    for (int i = 0; i <= kMaxChannels; ++i) {
        ended_[static_cast<std::size_t>(i)] = true;
    }
}

std::unique_ptr<MixerSoundEngine> MixerSoundEngine::open(std::unique_ptr<MixerDecoder> decoder) {
    if (openEngine.load() != nullptr) {
        std::printf("MixerSoundEngine::open: the mixer is already in use\n");
        std::fflush(stdout);
        return nullptr;
    }
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) < 0) {
        std::printf("MixerSoundEngine::open: unable to start audio: %s\n", SDL_GetError());
        std::fflush(stdout);
        return nullptr;
    }
    if (Mix_OpenAudio(kMixerRate, AUDIO_S16SYS, kOutputChannels, kBufferSamples) < 0) {
        std::printf("MixerSoundEngine::open: unable to open the audio device: %s\n",
                    Mix_GetError());
        std::fflush(stdout);
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    if (decoder == nullptr) {
        char driver[32] = "";
        const bool heard = SDL_AudioDriverName(driver, sizeof driver) == nullptr ||
                           std::strcmp(driver, "dummy") != 0;
        decoder = heard ? fileDecoder() : silenceDecoder();
    }
    std::unique_ptr<MixerSoundEngine> engine(new MixerSoundEngine(std::move(decoder)));
    engine->channels_.resize(static_cast<std::size_t>(Mix_AllocateChannels(kFirstChannels)));
    openEngine = engine.get();
    Mix_ChannelFinished(&MixerSoundEngine::channelDone);
    Mix_HookMusicFinished(&MixerSoundEngine::musicDone);
    engine->decoderThread_ = std::thread([raw = engine.get()] { raw->decoderLoop(); });
    return engine;
}

MixerSoundEngine::~MixerSoundEngine() {
    {
        std::lock_guard<std::mutex> lock(decodeMutex_);
        decoderStopping_ = true;
        cancelDecoding_ = true;
    }
    decodeChanged_.notify_all();
    if (decoderThread_.joinable()) {
        decoderThread_.join();
    }
    Mix_ChannelFinished(nullptr);
    Mix_HookMusicFinished(nullptr);
    Mix_HaltChannel(-1);
    Mix_HaltMusic();
    sources_.clear();
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    openEngine = nullptr;
}

void MixerSoundEngine::channelDone(int channel) {
    MixerSoundEngine* engine = openEngine.load();
    if (engine != nullptr && channel >= 0 && channel < kMaxChannels) {
        engine->ended_[static_cast<std::size_t>(channel)] = true;
    }
}

void MixerSoundEngine::musicDone() {
    MixerSoundEngine* engine = openEngine.load();
    if (engine != nullptr) {
        engine->ended_[static_cast<std::size_t>(kMusic)] = true;
    }
}

SoundSource* MixerSoundEngine::findSource(const std::string& fileName) {
    std::lock_guard<std::mutex> lock(sourcesMutex_);
    auto it = sources_.find(fileName);
    return it == sources_.end() ? nullptr : it->second.get();
}

SoundSource* MixerSoundEngine::addSource(const std::string& fileName, std::string& why) {
    if (SoundSource* existing = findSource(fileName)) {
        return existing;
    }
    // Read outside the lock: only the headers of an Ogg Vorbis file, any other file whole.
    std::unique_ptr<MixerSource> source;
    OggHeaders headers;
    const MixerFormat mixer = mixerFormat();
    if (readOggHeaders(fileName, headers, why)) {
        const auto seconds = static_cast<float>(static_cast<double>(headers.frames) /
                                                static_cast<double>(headers.rate));
        if (!headers.ended) {
            std::printf("MixerSoundEngine::addSource: %s is cut short (its stream has no last "
                        "page); it plays the %.2f s it holds\n",
                        fileName.c_str(), static_cast<double>(seconds));
            std::fflush(stdout);
        }
        if (seconds > kStreamSeconds) {
            source = std::make_unique<MixerSource>(fileName, seconds, true);
        } else if (decodesStraight(headers, mixer)) {
            source = std::make_unique<MixerSource>(fileName, seconds, false);
            source->frames = headers.frames;
            source->state = MixerSource::State::Waiting;
        }
    }
    if (source == nullptr) {
        if (!why.empty()) {
            return nullptr; // it does not open
        }
        Mix_Chunk* chunk = Mix_LoadWAV(fileName.c_str());
        if (chunk == nullptr) {
            why = headers.vorbis ? "an Ogg Vorbis file without a length it can play ("
                                 : "no sound file the mixer reads (";
            why += std::string(Mix_GetError()) + ")";
            return nullptr;
        }
        const int bytesPerSample = (mixer.format & 0xFF) / 8;
        const double frameBytes = static_cast<double>(mixer.channels) * bytesPerSample;
        const float seconds = frameBytes > 0 && mixer.rate > 0
                                  ? static_cast<float>(chunk->alen / frameBytes / mixer.rate)
                                  : 0.0f;
        if (headers.vorbis && chunk->alen == 0) {
            Mix_FreeChunk(chunk);
            why = "an Ogg Vorbis file without a length it can play (it decodes to nothing)";
            return nullptr;
        }
        if (headers.vorbis && headers.frames <= 0) {
            std::printf("MixerSoundEngine::addSource: %s is damaged (no page gives its length); "
                        "it plays the %.2f s the mixer decodes of it\n",
                        fileName.c_str(), static_cast<double>(seconds));
            std::fflush(stdout);
        }
        source = std::make_unique<MixerSource>(fileName, seconds, false);
        source->chunk = chunk;
    }

    std::lock_guard<std::mutex> lock(sourcesMutex_);
    auto [it, inserted] = sources_.try_emplace(fileName, std::move(source));
    auto* added = static_cast<MixerSource*>(it->second.get());
    if (inserted && added->state == MixerSource::State::Waiting) {
        queueDecode(added);
    }
    return added;
}

void MixerSoundEngine::queueDecode(MixerSource* source) {
    {
        std::lock_guard<std::mutex> lock(decodeMutex_);
        decodeQueue_.push_back(source);
    }
    decodeChanged_.notify_all();
}

bool MixerSoundEngine::readyOrFirst(MixerSource& source) {
    if (source.streamed) {
        return true;
    }
    std::lock_guard<std::mutex> lock(decodeMutex_);
    if (source.state == MixerSource::State::Waiting) {
        const auto at = std::find(decodeQueue_.begin(), decodeQueue_.end(), &source);
        if (at != decodeQueue_.end() && at != decodeQueue_.begin()) {
            decodeQueue_.erase(at);
            decodeQueue_.push_front(&source);
        }
    }
    return source.state == MixerSource::State::Ready;
}

void MixerSoundEngine::decoderLoop() {
    // The thread runs at the game's own priority. Its work is bounded (all the game's sounds take
    // under half a second of a processor to decode, once), and at a lower one plays on a busy
    // machine waited long enough for their sounds to be skipped.
    std::unique_lock<std::mutex> lock(decodeMutex_);
    while (true) {
        decodeChanged_.wait(lock, [this] { return decoderStopping_ || !decodeQueue_.empty(); });
        if (decoderStopping_) {
            return;
        }
        MixerSource* source = decodeQueue_.front();
        decodeQueue_.pop_front();
        source->state = MixerSource::State::Decoding;
        decoding_ = source;
        cancelDecoding_ = false;
        lock.unlock();
        Mix_Chunk* chunk = decoder_->decode(*source, source->frames, cancelDecoding_);
        lock.lock();
        decoding_ = nullptr;
        if (!cancelDecoding_ && source->state == MixerSource::State::Decoding) {
            source->chunk = chunk;
            source->state = MixerSource::State::Ready;
        } else if (chunk != nullptr) {
            // Removed meanwhile.
            Mix_FreeChunk(chunk);
        }
        // A removal waits for the thread to let go of its source.
        decodeChanged_.notify_all();
    }
}

bool MixerSoundEngine::isDecoded(SoundSource* source) {
    if (source == nullptr) {
        return false;
    }
    auto* mixerSource = static_cast<MixerSource*>(source);
    std::lock_guard<std::mutex> lock(decodeMutex_);
    return mixerSource->streamed || mixerSource->state == MixerSource::State::Ready;
}

void MixerSoundEngine::removeSource(SoundSource* source) {
    if (source == nullptr) {
        return;
    }
    std::unique_ptr<SoundSource> removed;
    {
        std::lock_guard<std::mutex> lock(sourcesMutex_);
        auto it = sources_.find(source->name());
        if (it == sources_.end() || it->second.get() != source) {
            return;
        }
        removed = std::move(it->second);
        sources_.erase(it);
    }
    auto* mixerSource = static_cast<MixerSource*>(removed.get());
    for (std::uint64_t id : waiting_) {
        auto it = instances_.find(id);
        if (it != instances_.end() && it->second.waitingFor == mixerSource) {
            endWaiting(it);
        }
    }
    if (mixerSource->streamed) {
        if (mixerSource->music != nullptr) {
            // Freeing the music halts it when it plays; its instance has ended then.
            AudioLock lock;
            if (music_.owner != 0 && playingMusic_ == mixerSource->music) {
                Mix_HaltMusic();
                ended_[static_cast<std::size_t>(kMusic)] = true;
                playingMusic_ = nullptr;
            }
        }
        removed.reset();
        return;
    }
    {
        // Not decoded after all when still waiting; a decode under way on the decoder thread is
        // cut short, and the thread lets go of the source before it goes.
        std::unique_lock<std::mutex> lock(decodeMutex_);
        std::erase(decodeQueue_, mixerSource);
        mixerSource->state = MixerSource::State::Ready;
        if (decoding_ == mixerSource) {
            cancelDecoding_ = true;
        }
        decodeChanged_.wait(lock, [this, mixerSource] { return decoding_ != mixerSource; });
    }
    // Freeing a chunk silences its channels without reporting their end, so halt them first.
    Mix_Chunk* chunk = mixerSource->chunk;
    if (chunk != nullptr) {
        AudioLock lock;
        const int channels = std::min(Mix_AllocateChannels(-1), kMaxChannels);
        for (int channel = 0; channel < channels; ++channel) {
            if (Mix_GetChunk(channel) == chunk) {
                Mix_HaltChannel(channel);
                ended_[static_cast<std::size_t>(channel)] = true;
            }
        }
    }
    removed.reset();
}

bool MixerSoundEngine::growChannels() {
    const int count = channelCount();
    if (count >= kMaxChannels) {
        return false;
    }
    const int grown = Mix_AllocateChannels(std::min(count * 2, kMaxChannels));
    channels_.resize(static_cast<std::size_t>(grown));
    return grown > count;
}

MixerSoundEngine::Channel& MixerSoundEngine::channelState(int channel) {
    return channel == kMusic ? music_ : channels_[static_cast<std::size_t>(channel)];
}

const MixerSoundEngine::Channel& MixerSoundEngine::channelState(int channel) const {
    return channel == kMusic ? music_ : channels_[static_cast<std::size_t>(channel)];
}

int MixerSoundEngine::startPaused(MixerSource& source, bool loop) {
    if (source.streamed) {
        if (source.music == nullptr && !source.musicRefused) {
            source.music = Mix_LoadMUS(source.name().c_str());
            if (source.music == nullptr) {
                source.musicRefused = true;
                std::printf("MixerSoundEngine::play: %s does not stream: %s\n",
                            source.name().c_str(), Mix_GetError());
                std::fflush(stdout);
            }
        }
        if (source.music == nullptr) {
            return -1;
        }
        // Music can't start paused either. Another song playing ends here.
        AudioLock lock;
        if (Mix_PlayMusic(source.music, loop ? -1 : 1) < 0) {
            return -1;
        }
        Mix_PauseMusic();
        playingMusic_ = source.music;
        ended_[static_cast<std::size_t>(kMusic)] = false;
        return kMusic;
    }
    if (source.chunk == nullptr) {
        return -1;
    }
    // A mixer channel can't start paused: start and pause it before the audio thread mixes a
    // single sample of it.
    AudioLock lock;
    int channel = Mix_PlayChannel(-1, source.chunk, loop ? -1 : 0);
    if (channel < 0 && growChannels()) {
        channel = Mix_PlayChannel(-1, source.chunk, loop ? -1 : 0);
    }
    if (channel < 0 || channel >= kMaxChannels) {
        if (channel >= 0) {
            Mix_HaltChannel(channel);
        }
        return -1;
    }
    Mix_Pause(channel);
    ended_[static_cast<std::size_t>(channel)] = false;
    return channel;
}

SoundInstance MixerSoundEngine::play(SoundSource* source, bool loop) {
    if (source == nullptr) {
        return {};
    }
    auto& mixerSource = *static_cast<MixerSource*>(source);
    if (!readyOrFirst(mixerSource)) {
        const SoundInstance instance(++lastInstance_);
        Instance waiting{kWaiting, 1.0f};
        waiting.waitingFor = &mixerSource;
        waiting.loop = loop;
        waiting.playedAt = clock().ticks();
        instances_[instance.id()] = waiting;
        waiting_.push_back(instance.id());
        return instance;
    }
    const int channel = startPaused(mixerSource, loop);
    if (channel < 0) {
        return {};
    }
    const SoundInstance instance(++lastInstance_);
    own(channel, instance.id(), 1.0f);
    instances_[instance.id()] = Instance{channel, 1.0f};
    return instance;
}

void MixerSoundEngine::own(int channel, std::uint64_t instance, float volume) {
    Channel& state = channelState(channel);
    state.owner = instance;
    state.volume = volume;
    applyVolume(channel);
}

void MixerSoundEngine::endWaiting(std::unordered_map<std::uint64_t, Instance>::iterator it) {
    if (it->second.released) {
        instances_.erase(it);
        return;
    }
    it->second.channel = -1;
    it->second.waitingFor = nullptr;
}

void MixerSoundEngine::update() {
    if (waiting_.empty()) {
        return;
    }
    // Which waiting sources are ready, under one lock; the instances start outside it.
    std::vector<std::uint64_t> ready;
    {
        std::lock_guard<std::mutex> lock(decodeMutex_);
        std::erase_if(waiting_, [this, &ready](std::uint64_t id) {
            auto it = instances_.find(id);
            if (it == instances_.end() || it->second.channel != kWaiting) {
                return true; // stopped or ended meanwhile
            }
            if (it->second.waitingFor->state != MixerSource::State::Ready) {
                return false;
            }
            ready.push_back(id);
            return true;
        });
    }
    const std::uint32_t now = clock().ticks();
    constexpr auto kLatestMilliseconds = static_cast<std::uint32_t>(kLatestStart * 1000.0f);
    for (std::uint64_t id : ready) {
        auto it = instances_.find(id);
        Instance& instance = it->second;
        const std::uint32_t late = now - instance.playedAt;
        if (!instance.loop && late > kLatestMilliseconds) {
            sayLate(*instance.waitingFor, late);
            endWaiting(it);
            continue;
        }
        const int channel = startPaused(*instance.waitingFor, instance.loop);
        if (channel < 0) {
            endWaiting(it);
            continue;
        }
        own(channel, id, instance.volume);
        if (instance.unpaused) {
            if (channel == kMusic) {
                Mix_ResumeMusic();
            } else {
                Mix_Resume(channel);
            }
        }
        if (instance.released) {
            instances_.erase(it);
            continue;
        }
        instance.channel = channel;
        instance.waitingFor = nullptr;
    }
}

void MixerSoundEngine::sayLate(const MixerSource& source, std::uint32_t lateMilliseconds) {
    if (!saidLate_.insert(source.name()).second) {
        return;
    }
    std::printf("MixerSoundEngine::update: %s was decoded %.2f s after its play, later than "
                "%.2f s: the play is skipped (said once per sound)\n",
                source.name().c_str(), static_cast<double>(lateMilliseconds) / 1000.0,
                static_cast<double>(kLatestStart));
    std::fflush(stdout);
}

int MixerSoundEngine::channelOf(SoundInstance instance) const {
    auto it = instances_.find(instance.id());
    if (it == instances_.end() || it->second.channel < 0) {
        return -1;
    }
    const int channel = it->second.channel;
    return channelState(channel).owner == instance.id() ? channel : -1;
}

int MixerSoundEngine::mixerVolume(SoundInstance instance) const {
    const int channel = channelOf(instance);
    if (channel < 0) {
        return -1;
    }
    return channel == kMusic ? Mix_VolumeMusic(-1) : Mix_Volume(channel, -1);
}

void MixerSoundEngine::applyVolume(int channel) {
    const int volume = toMixerVolume(masterVolume_ * channelState(channel).volume);
    if (channel == kMusic) {
        Mix_VolumeMusic(volume);
    } else {
        Mix_Volume(channel, volume);
    }
}

void MixerSoundEngine::unpause(SoundInstance instance) {
    auto it = instances_.find(instance.id());
    if (it != instances_.end() && it->second.channel == kWaiting) {
        it->second.unpaused = !it->second.released;
        return;
    }
    const int channel = channelOf(instance);
    if (channel < 0 || ended_[static_cast<std::size_t>(channel)]) {
        return;
    }
    if (channel == kMusic) {
        Mix_ResumeMusic();
    } else {
        Mix_Resume(channel);
    }
}

void MixerSoundEngine::stop(SoundInstance instance) {
    auto it = instances_.find(instance.id());
    if (it != instances_.end() && it->second.channel == kWaiting) {
        if (!it->second.released) {
            endWaiting(it);
        }
        return;
    }
    const int channel = channelOf(instance);
    if (channel < 0) {
        return;
    }
    AudioLock lock;
    if (!ended_[static_cast<std::size_t>(channel)]) {
        if (channel == kMusic) {
            Mix_HaltMusic();
            playingMusic_ = nullptr;
        } else {
            Mix_HaltChannel(channel);
        }
    }
    ended_[static_cast<std::size_t>(channel)] = true;
}

void MixerSoundEngine::setVolume(SoundInstance instance, float volume) {
    auto it = instances_.find(instance.id());
    if (it == instances_.end() || it->second.released) {
        return;
    }
    it->second.volume = volume;
    const int channel = channelOf(instance);
    if (channel >= 0) {
        channelState(channel).volume = volume;
        applyVolume(channel);
    }
}

float MixerSoundEngine::getVolume(SoundInstance instance) {
    auto it = instances_.find(instance.id());
    return it == instances_.end() || it->second.released ? 0.0f : it->second.volume;
}

bool MixerSoundEngine::isFinished(SoundInstance instance) {
    auto it = instances_.find(instance.id());
    if (it != instances_.end() && it->second.channel == kWaiting) {
        return it->second.released;
    }
    const int channel = channelOf(instance);
    return channel < 0 || ended_[static_cast<std::size_t>(channel)];
}

void MixerSoundEngine::release(SoundInstance instance) {
    auto it = instances_.find(instance.id());
    if (it == instances_.end()) {
        return;
    }
    if (it->second.channel == kWaiting) {
        // It still starts when its source is ready, and plays to its end.
        it->second.released = true;
        return;
    }
    instances_.erase(it);
}

void MixerSoundEngine::stopAll() {
    for (std::uint64_t id : waiting_) {
        auto it = instances_.find(id);
        if (it != instances_.end() && it->second.channel == kWaiting) {
            endWaiting(it);
        }
    }
    waiting_.clear();
    AudioLock lock;
    Mix_HaltChannel(-1);
    Mix_HaltMusic();
    playingMusic_ = nullptr;
    for (int i = 0; i <= kMaxChannels; ++i) {
        ended_[static_cast<std::size_t>(i)] = true;
    }
}

void MixerSoundEngine::setMasterVolume(float volume) {
    masterVolume_ = volume;
    for (int channel = 0; channel < channelCount(); ++channel) {
        applyVolume(channel);
    }
    applyVolume(kMusic);
}

} // namespace platform
