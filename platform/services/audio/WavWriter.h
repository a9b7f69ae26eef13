#pragma once
// Writes the mix to a WAV file as it comes: 16-bit stereo PCM at the audio service's sample rate. The header's
// sizes are written when the file is closed, so a file cut short by a crash still holds its samples (players read
// it up to where it ends). This is what `--audio-out` writes.

#include <cstdio>
#include <filesystem>
#include <string>

#include "platform/services/audio/Audio.h"

namespace lr {

class WavWriter final : public AudioRecorder {
public:
    WavWriter() = default;
    ~WavWriter() override;
    WavWriter(const WavWriter&) = delete;
    WavWriter& operator=(const WavWriter&) = delete;

    // Creates (or truncates) the file. False with `error` set when it cannot be written.
    bool Open(const std::filesystem::path& path, std::string& error);
    void Write(const int16_t* samples, size_t frames) override;
    // Finishes the header and closes the file. False with `error` set when anything written was lost (a full disk,
    // a removed folder): the file is then not what the run played.
    bool Close(std::string& error);
    bool IsOpen() const { return file != nullptr; }
    uint64_t FramesWritten() const { return frames; }

private:
    std::FILE* file = nullptr;
    std::filesystem::path where;
    uint64_t frames = 0;
    bool failed = false;
};

}  // namespace lr
