#include "platform/services/audio/WavWriter.h"

#include <array>
#include <cerrno>
#include <cstring>

namespace lr {
namespace {

constexpr int kChannels = 2;
constexpr int kBytesPerSample = 2;

void Put32(uint8_t* at, uint32_t value) {
    for (int i = 0; i < 4; ++i) at[i] = static_cast<uint8_t>(value >> (8 * i));
}

void Put16(uint8_t* at, uint16_t value) {
    at[0] = static_cast<uint8_t>(value);
    at[1] = static_cast<uint8_t>(value >> 8);
}

// The 44-byte header of a PCM WAV file holding `dataBytes` bytes of samples.
std::array<uint8_t, 44> Header(uint32_t dataBytes) {
    std::array<uint8_t, 44> h{};
    std::memcpy(h.data(), "RIFF", 4);
    Put32(h.data() + 4, 36 + dataBytes);
    std::memcpy(h.data() + 8, "WAVEfmt ", 8);
    Put32(h.data() + 16, 16);  // the format chunk's size
    Put16(h.data() + 20, 1);   // PCM
    Put16(h.data() + 22, kChannels);
    Put32(h.data() + 24, AudioService::kSampleRate);
    Put32(h.data() + 28, AudioService::kSampleRate * kChannels * kBytesPerSample);
    Put16(h.data() + 32, kChannels * kBytesPerSample);
    Put16(h.data() + 34, 8 * kBytesPerSample);
    std::memcpy(h.data() + 36, "data", 4);
    Put32(h.data() + 40, dataBytes);
    return h;
}

}  // namespace

WavWriter::~WavWriter() {
    std::string ignored;
    Close(ignored);
}

bool WavWriter::Open(const std::filesystem::path& path, std::string& error) {
    std::string ignored;
    Close(ignored);
    file = std::fopen(path.c_str(), "wb");
    if (!file) {
        error = "cannot write " + path.string() + ": " + std::strerror(errno);
        return false;
    }
    where = path;
    frames = 0;
    failed = false;
    const std::array<uint8_t, 44> header = Header(0);
    if (std::fwrite(header.data(), 1, header.size(), file) != header.size()) failed = true;
    return true;
}

void WavWriter::Write(const int16_t* samples, size_t count) {
    if (!file || failed || count == 0) return;
    // WAV is little-endian, as every machine the game runs on is.
    if (std::fwrite(samples, sizeof(int16_t) * kChannels, count, file) != count) {
        failed = true;
        return;
    }
    frames += count;
}

bool WavWriter::Close(std::string& error) {
    if (!file) return true;
    // A file over 4 GB cannot say its size; its header then claims the most it can and players read on.
    const uint64_t bytes = frames * kChannels * kBytesPerSample;
    const std::array<uint8_t, 44> header = Header(bytes > 0xFFFFFFDBull ? 0xFFFFFFDBu : static_cast<uint32_t>(bytes));
    if (std::fseek(file, 0, SEEK_SET) != 0 || std::fwrite(header.data(), 1, header.size(), file) != header.size()) {
        failed = true;
    }
    if (std::fclose(file) != 0) failed = true;
    file = nullptr;
    if (failed) error = "writing " + where.string() + " failed: the sound file is incomplete";
    return !failed;
}

}  // namespace lr
