/*
 * Mixes sound effects and one music track in memory. Load turns an effect into interleaved stereo
 * floats at the service's rate, while music stays an open Stream that decodes as the mix consumes
 * it. The start, stop, pause and volume calls only set state; Advance reads it, clears a block,
 * adds the voices and the music, and passes 16-bit samples to the recorder if there is one. With
 * mixing off, Load still opens the file to check it and report its length, but keeps no sound, and
 * Advance does nothing.
 */
#include "platform/headless/HeadlessMixer.h"

#define STB_VORBIS_HEADER_ONLY
#include "platform/headless/StbVorbisNames.h"

#include <stb_vorbis.h>

#include <algorithm>
#include <cmath>

namespace lr {
namespace {

constexpr int kRate = AudioService::kSampleRate;
// The longest frame the engine runs (its clamp) in audio frames, with room: the mix buffers are this big from the
// start, so mixing never reaches the heap.
constexpr size_t kMaxBlock = kRate / 2;

}  // namespace

// An open Ogg Vorbis file read a Vorbis frame at a time (stb_vorbis), as stereo frames at the service's rate.
struct HeadlessMixer::Stream {
    stb_vorbis* file = nullptr;
    int rate = kRate;
    int channels = 2;
    int64_t frames = 0;  // the track's length at its own rate
    // Points into the decoder's own buffers, one array per channel. The next decode or seek
    // replaces them, so frames are copied out one at a time.
    float** pcm = nullptr;
    int available = 0;  // frames decoded and not yet taken
    int next = 0;
    // No more source frames come until a seek or a looping read clears this.
    bool ended = false;
    // Where the stream stands, in frames at the service's rate. A track that goes on from where it stopped goes on
    // decoding without a seek, so it sounds exactly as if it had never stopped.
    int64_t position = 0;
    // Linear resampling, when the file's rate is not the service's: the two source frames around the output's
    // place and how far between them it is.
    double phase = 0.0;
    float previous[2] = {0.0f, 0.0f};
    float current[2] = {0.0f, 0.0f};

    Stream() = default;
    Stream(const Stream&) = delete;
    Stream& operator=(const Stream&) = delete;
    ~Stream() {
        if (file) stb_vorbis_close(file);
    }

    bool Open(const std::string& path, std::string& error) {
        int code = 0;
        file = stb_vorbis_open_filename(path.c_str(), &code, nullptr);
        if (!file) {
            error = code == VORBIS_file_open_failure ? "the file cannot be read" : "the file is not an Ogg Vorbis file";
            return false;
        }
        const stb_vorbis_info info = stb_vorbis_get_info(file);
        rate = static_cast<int>(info.sample_rate);
        channels = info.channels;
        frames = stb_vorbis_stream_length_in_samples(file);
        // stb_vorbis reports a length of 0 when it cannot tell, so that case is refused here too.
        // The file stays open on this path and the destructor closes it.
        if (rate <= 0 || channels < 1 || channels > 2 || frames <= 0) {
            error = "the file is not mono or stereo sound of a known length";
            return false;
        }
        return true;
    }

    int64_t LengthAtServiceRate() const {
        // A file at half the service's rate with 1000 frames counts as 2000.
        return rate == kRate ? frames : static_cast<int64_t>(std::llround(static_cast<double>(frames) * kRate / rate));
    }

    void Seek(int64_t serviceFrame) {
        // Converts to the file's own frames, rounding down: at half the service's rate, service
        // frame 2001 becomes source frame 1000. A place at or past the end only sets `ended`,
        // without moving the decoder.
        const int64_t at = std::clamp<int64_t>(rate == kRate ? serviceFrame : serviceFrame * rate / kRate, 0, frames);
        available = next = 0;
        phase = 0.0;
        previous[0] = previous[1] = current[0] = current[1] = 0.0f;
        ended = at >= frames;
        if (!ended) stb_vorbis_seek(file, static_cast<unsigned int>(at));
        position = serviceFrame;
        // Interpolation needs a source frame on either side of the output's place, so both are
        // read up front; with phase 0 the first output is then exactly the frame sought.
        if (rate != kRate) {
            TakeSource(previous);
            TakeSource(current);
        }
    }

    // The next frame of the file at its own rate; false at its end (after which `loop` starts it over).
    bool TakeSource(float (&frame)[2], bool loop = false) {
        // One decode yields a batch of frames, which later calls use up before decoding again. A
        // decode that yields nothing counts as the end of the file: the stream then either stops
        // with a silent frame or rewinds and tries again.
        while (next >= available) {
            int fileChannels = 0;
            available = ended ? 0 : stb_vorbis_get_frame_float(file, &fileChannels, &pcm);
            next = 0;
            if (available > 0) continue;
            available = 0;
            if (!loop) {
                ended = true;
                frame[0] = frame[1] = 0.0f;
                return false;
            }
            ended = false;
            stb_vorbis_seek_start(file);
        }
        frame[0] = pcm[0][next];
        // A mono file has only channel 0, which feeds both sides.
        frame[1] = pcm[channels > 1 ? 1 : 0][next];
        ++next;
        return true;
    }

    // The next frame at the service's rate.
    bool Take(float (&frame)[2], bool loop) {
        const bool taken = TakeResampled(frame, loop);
        if (taken) {
            const int64_t length = LengthAtServiceRate();
            // Wraps with the loop, so with a length of 1000 position 999 is followed by 0. This
            // keeps it comparable with the place StartMusic works out.
            position = loop && length > 0 ? (position + 1) % length : position + 1;
        }
        return taken;
    }

    bool TakeResampled(float (&frame)[2], bool loop) {
        if (rate == kRate) return TakeSource(frame, loop);
        // Source frames to move per output frame. At half the service's rate the step is 0.5, so
        // the outputs are `previous`, the midpoint, then the next source frame; at double the rate
        // the step is 2 and the loop below takes two source frames for each output.
        const double step = static_cast<double>(rate) / kRate;
        while (phase >= 1.0) {
            previous[0] = current[0];
            previous[1] = current[1];
            if (!TakeSource(current, loop)) return false;
            phase -= 1.0;
        }
        const auto t = static_cast<float>(phase);
        frame[0] = previous[0] + (current[0] - previous[0]) * t;
        frame[1] = previous[1] + (current[1] - previous[1]) * t;
        phase += step;
        return true;
    }
};

HeadlessMixer::HeadlessMixer(bool mixes) : mixing(mixes) {
    clips.reserve(64);
    if (mixing) {
        // Two values per frame, left then right.
        mix.resize(kMaxBlock * 2);
        out.resize(kMaxBlock * 2);
    }
}

HeadlessMixer::~HeadlessMixer() = default;

bool HeadlessMixer::Load(int32_t clip, ClipKind kind, const std::string& path, int64_t& frames, std::string& error) {
    auto stream = std::make_unique<Stream>();
    if (!stream->Open(path, error)) return false;
    frames = stream->LengthAtServiceRate();
    // Slots are indexed by clip number, so the list grows to reach it. `music` points at the
    // Stream itself rather than at its slot, so growing does not disturb a playing track.
    if (static_cast<size_t>(clip) >= clips.size()) clips.resize(static_cast<size_t>(clip) + 1);
    Clip& slot = clips[static_cast<size_t>(clip)];
    slot.kind = kind;
    if (!mixing) return true;
    if (kind == ClipKind::Music) {
        slot.stream = std::move(stream);
        return true;
    }
    // An effect is decoded once, whole.
    slot.samples.reserve(static_cast<size_t>(frames + 1) * 2);
    stream->Seek(0);
    float frame[2];
    while (stream->Take(frame, false)) {
        slot.samples.push_back(frame[0]);
        slot.samples.push_back(frame[1]);
    }
    // The decoded count replaces the estimate, as resampling stops once there is no following
    // source frame: 1000 frames at half the rate give 1998, not 2000.
    frames = static_cast<int64_t>(slot.samples.size() / 2);
    return true;
}

void HeadlessMixer::StartVoice(int voice, int32_t clip, bool loop, float volume) {
    // Replaces whatever the voice was playing, from frame 0 and not paused.
    voices[static_cast<size_t>(voice)] = Voice{clip, 0, volume, loop, false};
}

void HeadlessMixer::StopVoice(int voice) { voices[static_cast<size_t>(voice)] = Voice{}; }

void HeadlessMixer::PauseVoice(int voice, bool value) { voices[static_cast<size_t>(voice)].paused = value; }

void HeadlessMixer::SetVoiceVolume(int voice, float volume) { voices[static_cast<size_t>(voice)].volume = volume; }

void HeadlessMixer::StartMusic(int32_t clip, bool loop, float volume, int64_t fromFrame) {
    // Cleared first, so a clip without a stream leaves silence rather than the old track.
    music = nullptr;
    musicLoop = loop;
    musicPaused = false;
    musicVolume = volume;
    if (!mixing || clip < 0 || static_cast<size_t>(clip) >= clips.size()) return;
    Stream* stream = clips[static_cast<size_t>(clip)].stream.get();
    if (!stream) return;
    const int64_t length = stream->LengthAtServiceRate();
    // A looping track may be given a place beyond its length: frame 2500 of a 1000-frame track is
    // frame 500.
    const int64_t at = loop && length > 0 ? fromFrame % length : fromFrame;
    // A track that ran to its end needs the seek even when the positions agree, because only that
    // clears `ended`.
    if (stream->position != at || stream->ended) stream->Seek(at);
    music = stream;
}

// The stream keeps its decoder and position, which lets StartMusic carry on from here without a
// seek.
void HeadlessMixer::StopMusic() { music = nullptr; }

void HeadlessMixer::PauseMusic(bool value) { musicPaused = value; }

void HeadlessMixer::SetMusicVolume(float volume) { musicVolume = volume; }

void HeadlessMixer::SetPaused(bool value) { paused = value; }

void HeadlessMixer::MixVoices(size_t frames) {
    for (Voice& voice : voices) {
        if (voice.clip < 0 || voice.paused) continue;
        const std::vector<float>& samples = clips[static_cast<size_t>(voice.clip)].samples;
        const size_t length = samples.size() / 2;
        // A clip without samples, such as a music clip, frees its voice; a looping voice would
        // otherwise read past the empty buffer.
        if (length == 0) {
            voice = Voice{};
            continue;
        }
        for (size_t i = 0; i < frames; ++i) {
            // Checked before each read, so a sound that ends exactly with the block is released or
            // looped at the start of the next one.
            if (voice.position >= length) {
                if (!voice.loop) {
                    voice = Voice{};
                    break;
                }
                voice.position = 0;
            }
            mix[2 * i] += samples[2 * voice.position] * voice.volume;
            mix[2 * i + 1] += samples[2 * voice.position + 1] * voice.volume;
            ++voice.position;
        }
    }
}

void HeadlessMixer::MixMusic(size_t frames) {
    if (!music || musicPaused) return;
    float frame[2];
    for (size_t i = 0; i < frames; ++i) {
        if (!music->Take(frame, musicLoop)) {
            // What was mixed before the end stays, and the rest of the block gets no music.
            music = nullptr;
            return;
        }
        mix[2 * i] += frame[0] * musicVolume;
        mix[2 * i + 1] += frame[1] * musicVolume;
    }
}

void HeadlessMixer::Advance(int64_t frames, AudioRecorder* recorder) {
    if (!mixing || frames <= 0) return;
    auto left = static_cast<size_t>(frames);
    while (left > 0) {
        // Longer spans are split to fit the buffers: with blocks of half a second, 1.2 seconds
        // take three passes of 0.5, 0.5 and 0.2.
        const size_t block = std::min(left, kMaxBlock);
        // The mixing methods add to the buffer, so the last block's sound must be cleared.
        std::fill(mix.begin(), mix.begin() + static_cast<std::ptrdiff_t>(block * 2), 0.0f);
        // While paused, the recorder still receives silence, so the recording keeps pace with the
        // frames advanced.
        if (!paused) {
            MixVoices(block);
            MixMusic(block);
        }
        if (recorder) {
            for (size_t i = 0; i < block * 2; ++i) {
                // Overlapping sounds can add up beyond full scale: a sum of 1.5 gives about 49150
                // and is held at 32767 instead of wrapping round in the 16-bit cast.
                const float scaled = std::clamp(mix[i] * 32767.0f, -32768.0f, 32767.0f);
                out[i] = static_cast<int16_t>(std::lrint(scaled));
            }
            // The length is in stereo frames, half the number of values in `out`.
            recorder->Write(out.data(), block);
        }
        left -= block;
    }
}

}  // namespace lr
