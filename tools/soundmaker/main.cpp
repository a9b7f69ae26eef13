// lr_soundmaker: renders the game's music and sound effects from their text descriptions into Ogg Vorbis files.
//
//   lr_soundmaker [--soundfont FILE] [--only NAME] SOURCES_DIR ASSETS_DIR
//
// SOURCES_DIR holds music/*.json (a track each: tempo, instruments, notes, drum grids) and effects.json (a list of
// effects: layers of notes, pitch bends, filters). Everything is played by FluidSynth on a General MIDI sound font,
// levelled, and written to ASSETS_DIR/music/NAME.ogg and ASSETS_DIR/sounds/NAME.ogg. The formats are in
// docs/sound.md. The game itself needs none of this: it loads the files.
//
// Music loops without a seam: a track of L samples is played three times through and the middle copy kept, so the
// reverb and the notes that ring over the loop's end are in its beginning, exactly as they are when it loops. L is a
// whole number of FluidSynth's 64-sample blocks, so every copy is rendered block for block alike.
//
// Levels: a track is scaled to a loudness (RMS, after a gentle high-pass so the bass does not rule it), an effect to
// the loudness of its loudest tenth of a second; then, if the peak would go above -1 dBFS, the gain comes down
// until it does not, as the written file decodes (Vorbis can overshoot a peak a little). Nothing clips. A line a clip
// tells what came out.

#include <fluidsynth.h>
#include <vorbis/vorbisenc.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace {

using nlohmann::json;

constexpr int kRate = 44100;
constexpr int kBlock = 64;                // FluidSynth renders in blocks of this many samples
constexpr double kPeakCeiling = 0.891;    // -1 dBFS
constexpr double kMusicLoudness = 0.105;  // RMS, about -19.6 dBFS: under the effects
constexpr double kEffectLoudness = 0.2;   // RMS of the loudest 100 ms, about -14 dBFS

struct Failure {
    std::string what;
};

[[noreturn]] void Fail(const std::string& what) { throw Failure{what}; }

// --- Notes -----------------------------------------------------------------------------------------------------

const std::map<std::string, int>& DrumNames() {
    static const std::map<std::string, int> names = {
        {"kick2", 35},        {"kick", 36},        {"rim", 37},        {"snare", 38},      {"clap", 39},
        {"snare2", 40},       {"tom4", 41},        {"hat", 42},        {"tom3", 43},       {"pedalhat", 44},
        {"tom2", 45},         {"openhat", 46},     {"tom1", 48},       {"crash", 49},      {"tom0", 50},
        {"ride", 51},         {"china", 52},       {"ridebell", 53},   {"tambourine", 54}, {"splash", 55},
        {"cowbell", 56},      {"crash2", 57},      {"vibraslap", 58},  {"ride2", 59},      {"bongohi", 60},
        {"bongolo", 61},      {"congamute", 62},   {"congahi", 63},    {"congalo", 64},    {"timbalehi", 65},
        {"timbalelo", 66},    {"agogohi", 67},     {"agogolo", 68},    {"cabasa", 69},     {"maracas", 70},
        {"whistleshort", 71}, {"whistlelong", 72}, {"guiroshort", 73}, {"guirolong", 74},  {"claves", 75},
        {"woodhi", 76},       {"woodlo", 77},      {"cuicamute", 78},  {"cuica", 79},      {"mutetriangle", 80},
        {"triangle", 81},     {"shaker", 82},      {"jingle", 83},     {"belltree", 84},   {"castanets", 85},
    };
    return names;
}

// "C4" is 60; sharps with '#', flats with 'b'; a drum by its name.
int Pitch(const std::string& text, bool drums) {
    if (drums) {
        const auto it = DrumNames().find(text);
        if (it == DrumNames().end()) Fail("unknown drum '" + text + "'");
        return it->second;
    }
    static const int kSteps[] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
    if (text.empty() || text[0] < 'A' || text[0] > 'G') Fail("bad note '" + text + "'");
    int pitch = kSteps[text[0] - 'A'];
    size_t at = 1;
    while (at < text.size() && (text[at] == '#' || text[at] == 'b')) pitch += text[at++] == '#' ? 1 : -1;
    char* end = nullptr;
    const long octave = std::strtol(text.c_str() + at, &end, 10);
    if (end == text.c_str() + at || *end != '\0') Fail("bad note '" + text + "' (a name and an octave: C4, F#3, Bb2)");
    pitch += 12 * (static_cast<int>(octave) + 1);
    if (pitch < 0 || pitch > 127) Fail("note '" + text + "' is out of range");
    return pitch;
}

struct Note {
    double at = 0.0;      // seconds
    double length = 0.0;  // seconds
    int channel = 0;
    int pitch = 60;
    int velocity = 100;
};

struct Control {
    double at = 0.0;
    int channel = 0;
    int kind = 0;  // 0 a controller, 1 a pitch bend (value 0..16383), 2 a program
    int number = 0;
    int value = 0;
};

// Expands "( ... )xN" groups: the tokens inside, N times over (groups may nest).
std::string Expand(const std::string& line) {
    std::istringstream words(line);
    std::vector<std::string> tokens;
    std::string token;
    while (words >> token) tokens.push_back(token);
    std::vector<std::vector<std::string>> stack(1);
    for (const std::string& t : tokens) {
        if (t == "(") {
            stack.emplace_back();
        } else if (t.size() >= 3 && t[0] == ')' && t[1] == 'x') {
            if (stack.size() < 2) Fail("a ')' without its '(' in '" + line + "'");
            const int times = std::atoi(t.c_str() + 2);
            std::vector<std::string> group = std::move(stack.back());
            stack.pop_back();
            for (int i = 0; i < times; ++i) stack.back().insert(stack.back().end(), group.begin(), group.end());
        } else {
            stack.back().push_back(t);
        }
    }
    if (stack.size() != 1) Fail("a '(' without its ')xN' in '" + line + "'");
    std::string out;
    for (const std::string& t : stack.back()) out += t + " ";
    return out;
}

// A line of notes: tokens "PITCH[:BEATS][@VELOCITY]", "r[:BEATS]" for a rest, "C4+E4+G4" for a chord, "|" between
// bars (ignored), "( ... )xN" for a group played N times. A token without a length takes the one before it. Returns the
// line's length in beats.
double ReadNotes(const std::string& line, double startBeat, double secondsPerBeat, int channel, bool drums,
                 int transpose, int defaultVelocity, double gate, std::vector<Note>& out) {
    std::istringstream words(Expand(line));
    std::string token;
    double beat = startBeat;
    double length = 1.0;
    while (words >> token) {
        if (token == "|") continue;
        int velocity = defaultVelocity;
        if (const size_t at = token.find('@'); at != std::string::npos) {
            velocity = std::clamp(std::atoi(token.c_str() + at + 1), 1, 127);
            token.resize(at);
        }
        if (const size_t colon = token.find(':'); colon != std::string::npos) {
            const std::string beats = token.substr(colon + 1);
            if (const size_t slash = beats.find('/'); slash != std::string::npos) {
                length = std::atof(beats.c_str()) / std::atof(beats.c_str() + slash + 1);
            } else {
                length = std::atof(beats.c_str());
            }
            if (!(length > 0.0)) Fail("bad length in '" + token + "'");
            token.resize(colon);
        }
        if (token != "r") {
            std::stringstream chord(token);
            std::string one;
            while (std::getline(chord, one, '+')) {
                Note note;
                note.at = beat * secondsPerBeat;
                note.length = length * secondsPerBeat * gate;
                note.channel = channel;
                note.pitch = std::clamp(Pitch(one, drums) + (drums ? 0 : transpose), 0, 127);
                note.velocity = velocity;
                out.push_back(note);
            }
        }
        beat += length;
    }
    return beat - startBeat;
}

// --- Rendering -------------------------------------------------------------------------------------------------

struct Channel {
    int program = 0;
    bool drums = false;
    int volume = 100;
    int pan = 64;
    int reverb = 30;
    int chorus = 0;
    int bendRange = 2;  // semitones
};

struct Score {
    std::map<int, Channel> channels;
    std::vector<Note> notes;
    std::vector<Control> controls;
};

class Synth {
public:
    Synth(const std::string& soundFont, double roomSize, double reverbLevel) {
        settings = new_fluid_settings();
        fluid_settings_setnum(settings, "synth.sample-rate", kRate);
        fluid_settings_setint(settings, "synth.polyphony", 256);
        fluid_settings_setint(settings, "synth.cpu-cores", 1);
        fluid_settings_setint(settings, "synth.chorus.active", 0);  // its moving delay would not repeat in a loop
        fluid_settings_setint(settings, "synth.reverb.active", 1);
        fluid_settings_setnum(settings, "synth.gain", 0.4);
        synth = new_fluid_synth(settings);
        if (!synth) Fail("FluidSynth would not start");
        fontId = fluid_synth_sfload(synth, soundFont.c_str(), 1);
        if (fontId == FLUID_FAILED) Fail("cannot load the sound font " + soundFont);
        fluid_synth_set_reverb_group_roomsize(synth, -1, roomSize);
        fluid_synth_set_reverb_group_damp(synth, -1, 0.4);
        fluid_synth_set_reverb_group_width(synth, -1, 0.9);
        fluid_synth_set_reverb_group_level(synth, -1, reverbLevel);
    }
    ~Synth() {
        delete_fluid_synth(synth);
        delete_fluid_settings(settings);
    }
    Synth(const Synth&) = delete;
    Synth& operator=(const Synth&) = delete;

    void Setup(const std::map<int, Channel>& channels) {
        for (const auto& [number, c] : channels) {
            if (c.drums) {
                fluid_synth_set_channel_type(synth, number, CHANNEL_TYPE_DRUM);
                fluid_synth_program_select(synth, number, fontId, 128, c.program);
            } else {
                fluid_synth_program_select(synth, number, fontId, 0, c.program);
            }
            fluid_synth_cc(synth, number, 7, c.volume);
            fluid_synth_cc(synth, number, 10, c.pan);
            fluid_synth_cc(synth, number, 91, c.reverb);
            fluid_synth_cc(synth, number, 93, c.chorus);
            fluid_synth_pitch_wheel_sens(synth, number, c.bendRange);
        }
    }

    // Renders `score` (times in seconds, shifted by `offset` copies of `period` seconds) for `samples` samples.
    std::vector<float> Render(const Score& score, size_t samples, double period, int copies) {
        struct Event {
            size_t at;
            int order;  // note-offs first, then controls, then note-ons at the same block
            const Note* note;
            const Control* control;
        };
        std::vector<Event> events;
        auto block = [](double seconds) {
            return static_cast<size_t>(std::llround(seconds * kRate / kBlock)) * kBlock;
        };
        for (int copy = 0; copy < copies; ++copy) {
            const double shift = copy * period;
            for (const Note& note : score.notes) {
                const size_t on = block(note.at + shift);
                const size_t off = std::max(on + kBlock, block(note.at + note.length + shift));
                events.push_back({on, 2, &note, nullptr});
                events.push_back({off, 0, &note, nullptr});
            }
            for (const Control& control : score.controls) {
                events.push_back({block(control.at + shift), 1, nullptr, &control});
            }
        }
        std::stable_sort(events.begin(), events.end(),
                         [](const Event& a, const Event& b) { return a.at != b.at ? a.at < b.at : a.order < b.order; });
        std::vector<float> left(samples), right(samples);
        size_t done = 0;
        auto renderTo = [&](size_t end) {
            end = std::min(end, samples);
            if (end <= done) return;
            fluid_synth_write_float(synth, static_cast<int>(end - done), left.data() + done, 0, 1, right.data() + done,
                                    0, 1);
            done = end;
        };
        for (const Event& e : events) {
            renderTo(e.at);
            if (e.note && e.order == 2) {
                fluid_synth_noteon(synth, e.note->channel, e.note->pitch, e.note->velocity);
            } else if (e.note) {
                fluid_synth_noteoff(synth, e.note->channel, e.note->pitch);
            } else if (e.control->kind == 0) {
                fluid_synth_cc(synth, e.control->channel, e.control->number, e.control->value);
            } else if (e.control->kind == 1) {
                fluid_synth_pitch_bend(synth, e.control->channel, e.control->value);
            } else {
                fluid_synth_program_select(synth, e.control->channel, fontId, 0, e.control->value);
            }
        }
        renderTo(samples);
        std::vector<float> stereo(samples * 2);
        for (size_t i = 0; i < samples; ++i) {
            stereo[2 * i] = left[i];
            stereo[2 * i + 1] = right[i];
        }
        return stereo;
    }

private:
    fluid_settings_t* settings = nullptr;
    fluid_synth_t* synth = nullptr;
    int fontId = -1;
};

// --- Levels and filters ----------------------------------------------------------------------------------------

double Peak(const std::vector<float>& s) {
    double peak = 0.0;
    for (float v : s) peak = std::max(peak, static_cast<double>(std::fabs(v)));
    return peak;
}

// RMS of both channels after a one-pole high-pass at about 120 Hz; over windows of `window` samples when given
// (the loudest one), else over the whole clip.
double Loudness(const std::vector<float>& s, size_t window) {
    const double a = std::exp(-2.0 * M_PI * 120.0 / kRate);
    double l1 = 0, r1 = 0, lOut = 0, rOut = 0;
    std::vector<double> energy(s.size() / 2);
    for (size_t i = 0; i < energy.size(); ++i) {
        const double l = s[2 * i], r = s[2 * i + 1];
        lOut = a * (lOut + l - l1);
        rOut = a * (rOut + r - r1);
        l1 = l;
        r1 = r;
        energy[i] = 0.5 * (lOut * lOut + rOut * rOut);
    }
    if (energy.empty()) return 0.0;
    if (window == 0 || window >= energy.size()) {
        double sum = 0;
        for (double e : energy) sum += e;
        return std::sqrt(sum / static_cast<double>(energy.size()));
    }
    double sum = 0, best = 0;
    for (size_t i = 0; i < energy.size(); ++i) {
        sum += energy[i];
        if (i >= window) sum -= energy[i - window];
        if (i + 1 >= window) best = std::max(best, sum / static_cast<double>(window));
    }
    return std::sqrt(best);
}

void Scale(std::vector<float>& s, double gain) {
    for (float& v : s) v = static_cast<float>(v * gain);
}

// Second-order Butterworth sections (RBJ's biquads), in place on both channels.
void Biquad(std::vector<float>& s, double hz, bool highPass) {
    const double w = 2.0 * M_PI * std::clamp(hz, 10.0, kRate * 0.45) / kRate;
    const double alpha = std::sin(w) / (2.0 * M_SQRT1_2);
    const double cosw = std::cos(w);
    double b0, b1, b2;
    if (highPass) {
        b0 = (1 + cosw) / 2;
        b1 = -(1 + cosw);
        b2 = b0;
    } else {
        b0 = (1 - cosw) / 2;
        b1 = 1 - cosw;
        b2 = b0;
    }
    const double a0 = 1 + alpha, a1 = -2 * cosw, a2 = 1 - alpha;
    for (int c = 0; c < 2; ++c) {
        double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
        for (size_t i = c; i < s.size(); i += 2) {
            const double x = s[i];
            const double y = (b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2) / a0;
            x2 = x1;
            x1 = x;
            y2 = y1;
            y1 = y;
            s[i] = static_cast<float>(y);
        }
    }
}

// --- Writing ---------------------------------------------------------------------------------------------------

void WriteOgg(const std::filesystem::path& path, const std::vector<float>& stereo, float quality,
              const std::vector<std::pair<std::string, std::string>>& comments) {
    std::filesystem::create_directories(path.parent_path());
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) Fail("cannot write " + path.string());
    vorbis_info info;
    vorbis_info_init(&info);
    if (vorbis_encode_init_vbr(&info, 2, kRate, quality) != 0) Fail("the Vorbis encoder refused its settings");
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    for (const auto& [key, value] : comments) vorbis_comment_add_tag(&comment, key.c_str(), value.c_str());
    vorbis_dsp_state dsp;
    vorbis_block block;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    ogg_stream_init(&stream, 0x4C52);  // a fixed serial number, so the same sound gives the same file
    ogg_packet header, headerComment, headerCode;
    vorbis_analysis_headerout(&dsp, &comment, &header, &headerComment, &headerCode);
    ogg_stream_packetin(&stream, &header);
    ogg_stream_packetin(&stream, &headerComment);
    ogg_stream_packetin(&stream, &headerCode);
    ogg_page page;
    bool ok = true;
    auto writePage = [&]() {
        ok = ok && std::fwrite(page.header, 1, static_cast<size_t>(page.header_len), file) ==
                       static_cast<size_t>(page.header_len);
        ok = ok &&
             std::fwrite(page.body, 1, static_cast<size_t>(page.body_len), file) == static_cast<size_t>(page.body_len);
    };
    while (ogg_stream_flush(&stream, &page) != 0) writePage();
    const size_t frames = stereo.size() / 2;
    size_t at = 0;
    bool eos = false;
    while (!eos) {
        const size_t count = std::min<size_t>(1024, frames - at);
        if (count == 0) {
            vorbis_analysis_wrote(&dsp, 0);
        } else {
            float** buffer = vorbis_analysis_buffer(&dsp, static_cast<int>(count));
            for (size_t i = 0; i < count; ++i) {
                buffer[0][i] = stereo[2 * (at + i)];
                buffer[1][i] = stereo[2 * (at + i) + 1];
            }
            vorbis_analysis_wrote(&dsp, static_cast<int>(count));
            at += count;
        }
        while (vorbis_analysis_blockout(&dsp, &block) == 1) {
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&dsp, &packet)) {
                ogg_stream_packetin(&stream, &packet);
                while (!eos && ogg_stream_pageout(&stream, &page) != 0) {
                    writePage();
                    if (ogg_page_eos(&page)) eos = true;
                }
            }
        }
    }
    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    if (std::fclose(file) != 0) ok = false;
    if (!ok) Fail("writing " + path.string() + " failed");
}

// The peak of a written file as a player decodes it: a lossy codec can overshoot the peak it was given.
double DecodedPeak(const std::filesystem::path& path) {
    OggVorbis_File file;
    if (ov_fopen(path.c_str(), &file) != 0) Fail("cannot read back " + path.string());
    double peak = 0;
    float** pcm = nullptr;
    int section = 0;
    for (long n; (n = ov_read_float(&file, &pcm, 4096, &section)) > 0;) {
        for (int c = 0; c < ov_info(&file, -1)->channels; ++c) {
            for (long i = 0; i < n; ++i) peak = std::max(peak, static_cast<double>(std::fabs(pcm[c][i])));
        }
    }
    ov_clear(&file);
    return peak;
}

// Writes the clip, and writes it again a little quieter while the decoded file would peak above the ceiling.
double WriteLevelled(const std::filesystem::path& path, std::vector<float>& clip, float quality,
                     const std::string& name) {
    for (int attempt = 0;; ++attempt) {
        WriteOgg(path, clip, quality, {{"TITLE", name}, {"ARTIST", "Lane Runner"}});
        const double peak = DecodedPeak(path);
        if (peak <= kPeakCeiling || attempt == 4) return peak;
        Scale(clip, kPeakCeiling / peak * 0.99);
    }
}

// --- The two kinds of source -----------------------------------------------------------------------------------

Channel ReadChannel(const json& j) {
    Channel c;
    c.drums = j.value("drums", false);
    c.program = j.value("program", 0);
    c.volume = j.value("volume", 100);
    c.pan = j.value("pan", 64);
    c.reverb = j.value("reverb", 30);
    c.chorus = j.value("chorus", 0);
    c.bendRange = j.value("bendRange", 2);
    return c;
}

// Pitch-bend points [[seconds, semitones], ...] as bend events every 5 ms between them.
void ReadBend(const json& points, int channel, int range, double start, std::vector<Control>& out) {
    for (size_t i = 0; i + 1 < points.size(); ++i) {
        const double t0 = points[i][0].get<double>(), t1 = points[i + 1][0].get<double>();
        const double s0 = points[i][1].get<double>(), s1 = points[i + 1][1].get<double>();
        for (double t = t0; t < t1 + 1e-9; t += 0.005) {
            const double f = t1 > t0 ? (t - t0) / (t1 - t0) : 1.0;
            const double semis = s0 + (s1 - s0) * std::clamp(f, 0.0, 1.0);
            const int value = std::clamp(static_cast<int>(std::lround(8192 + semis / range * 8192)), 0, 16383);
            out.push_back({start + t, channel, 1, 0, value});
        }
    }
}

struct Made {
    std::string name;
    double seconds = 0;
    double peakDb = 0;
    double loudnessDb = 0;
    double seam = 0;  // music: the step at the loop point against the track's 99.9th-percentile step
};

double Db(double v) { return v > 0 ? 20.0 * std::log10(v) : -120.0; }

Made MakeMusic(const std::filesystem::path& source, const std::string& soundFont, const std::filesystem::path& assets) {
    std::ifstream in(source);
    const json j = json::parse(in);
    const std::string name = j.at("name").get<std::string>();
    const double tempo = j.at("tempo").get<double>();
    const int beatsPerBar = j.value("beatsPerBar", 4);
    const int bars = j.at("bars").get<int>();
    const double secondsPerBeat = 60.0 / tempo;
    // The loop's length, to whole blocks; the tempo moves by less than a hundredth of a beat a minute for it.
    const double wanted = bars * beatsPerBar * secondsPerBeat;
    const size_t loopSamples = static_cast<size_t>(std::llround(wanted * kRate / kBlock)) * kBlock;
    const double period = static_cast<double>(loopSamples) / kRate;
    const double spb = period / (bars * beatsPerBar);

    Score score;
    std::map<std::string, int> channelOf;
    int nextChannel = 0;
    for (const auto& [key, value] : j.at("instruments").items()) {
        Channel c = ReadChannel(value);
        int number = c.drums ? 9 : nextChannel++;
        if (nextChannel == 9) nextChannel = 10;
        score.channels[number] = c;
        channelOf[key] = number;
    }
    for (const json& part : j.at("parts")) {
        const std::string instrument = part.at("instrument").get<std::string>();
        if (!channelOf.count(instrument)) Fail(source.string() + ": no instrument '" + instrument + "'");
        const int channel = channelOf[instrument];
        const bool drums = score.channels[channel].drums;
        const int velocity = part.value("velocity", 96);
        const double gate = part.value("gate", 0.95);
        const int transpose = part.value("transpose", 0);
        const int repeat = part.value("repeat", 1);
        double beat = part.value("bar", 0) * beatsPerBar;
        if (part.contains("notes")) {
            const std::string line = part.at("notes").is_array() ? [&] {
                std::string all;
                for (const json& l : part.at("notes")) all += l.get<std::string>() + " ";
                return all;
            }()
                                                                 : part.at("notes").get<std::string>();
            for (int r = 0; r < repeat; ++r) {
                beat += ReadNotes(line, beat, spb, channel, drums, transpose, velocity, gate, score.notes);
            }
        }
        if (part.contains("grid")) {
            // Drum grids: a character a step ('x' a hit, 'X' an accent, 'o' a soft one, anything else a rest),
            // `steps` steps a bar, every row as long as the others.
            const int steps = part.value("steps", 16);
            const double stepBeats = static_cast<double>(beatsPerBar) / steps;
            size_t rowLength = 0;
            for (const auto& [drum, row] : part.at("grid").items()) {
                const std::string pattern = row.get<std::string>();
                rowLength = std::max(rowLength, pattern.size());
                for (int r = 0; r < repeat; ++r) {
                    for (size_t i = 0; i < pattern.size(); ++i) {
                        const char c = pattern[i];
                        if (c != 'x' && c != 'X' && c != 'o') continue;
                        Note note;
                        note.at = (beat + (static_cast<double>(r * pattern.size() + i)) * stepBeats) * spb;
                        note.length = stepBeats * spb * 0.9;
                        note.channel = channel;
                        note.pitch = Pitch(drum, true);
                        note.velocity = c == 'X' ? std::min(127, velocity + 24) : c == 'o' ? velocity / 2 : velocity;
                        score.notes.push_back(note);
                    }
                }
            }
        }
    }
    for (const Note& note : score.notes) {
        if (note.at >= period - 1e-9) Fail(source.string() + ": a note starts after the loop's end");
    }

    Synth synth(soundFont, j.value("room", 0.6), j.value("reverbLevel", 0.7));
    synth.Setup(score.channels);
    // Three copies; the middle one is the loop.
    std::vector<float> all = synth.Render(score, 2 * loopSamples + loopSamples / 4, period, 3);
    std::vector<float> loop(all.begin() + static_cast<std::ptrdiff_t>(2 * loopSamples),
                            all.begin() + static_cast<std::ptrdiff_t>(4 * loopSamples));
    // FluidSynth's reverb moves its delays slowly, so the copies are not sample for sample alike: the loop's first
    // half second is blended from what follows its end in the rendering (where the loop point is continuous by
    // construction) into its own beginning.
    const size_t blend = static_cast<size_t>(0.5 * kRate);
    for (size_t i = 0; i < blend; ++i) {
        const float w = 0.5f - 0.5f * std::cos(static_cast<float>(M_PI) * static_cast<float>(i) / blend);
        for (int c = 0; c < 2; ++c) {
            const size_t at = 2 * i + static_cast<size_t>(c);
            loop[at] = all[4 * loopSamples + at] * (1.0f - w) + loop[at] * w;
        }
    }
    // The loop point as a player hears it: the step from the last sample to the first, against the largest steps
    // the music takes anywhere else (a seam would stand out above them).
    std::vector<double> steps;
    steps.reserve(loopSamples);
    for (size_t i = 1; i < loopSamples; ++i) {
        steps.push_back(
            std::max(std::fabs(loop[2 * i] - loop[2 * i - 2]), std::fabs(loop[2 * i + 1] - loop[2 * i - 1])));
    }
    std::sort(steps.begin(), steps.end());
    const double usual = steps[steps.size() * 999 / 1000];
    const double seam =
        std::max(std::fabs(loop[0] - loop[2 * loopSamples - 2]), std::fabs(loop[1] - loop[2 * loopSamples - 1])) /
        std::max(usual, 1e-9);

    double gain = kMusicLoudness / std::max(Loudness(loop, 0), 1e-9);
    gain = std::min(gain, kPeakCeiling / std::max(Peak(loop), 1e-9));
    Scale(loop, gain);
    const double peak = WriteLevelled(assets / "music" / (name + ".ogg"), loop, 0.4f, name);
    return {name, period, Db(peak), Db(Loudness(loop, 0)), seam};
}

std::vector<Made> MakeEffects(const std::filesystem::path& source, const std::string& soundFont,
                              const std::filesystem::path& assets, const std::string& only) {
    std::ifstream in(source);
    const json j = json::parse(in);
    std::vector<Made> made;
    for (const json& effect : j.at("effects")) {
        const std::string name = effect.at("name").get<std::string>();
        if (!only.empty() && only != name) continue;
        const double seconds = effect.at("seconds").get<double>();
        Score score;
        int nextChannel = 0;
        for (const json& layer : effect.at("layers")) {
            Channel c = ReadChannel(layer);
            const int channel = c.drums ? 9 : nextChannel++;
            if (nextChannel == 9) nextChannel = 10;
            if (score.channels.count(channel) && !c.drums) Fail(name + ": too many layers");
            score.channels[channel] = c;
            const double start = layer.value("start", 0.0);
            const double tempo = layer.value("tempo", 60.0);  // at 60 a beat is a second
            std::vector<Note> notes;
            ReadNotes(layer.value("notes", std::string()), 0.0, 60.0 / tempo, channel, c.drums,
                      layer.value("transpose", 0), layer.value("velocity", 100), layer.value("gate", 1.0), notes);
            for (Note& note : notes) {
                note.at += start;
                score.notes.push_back(note);
            }
            if (layer.contains("bend")) ReadBend(layer.at("bend"), channel, c.bendRange, start, score.controls);
            if (layer.contains("expression")) {
                // CC 11 points [[seconds, 0..127], ...], a step every 5 ms.
                const json& points = layer.at("expression");
                for (size_t i = 0; i + 1 < points.size(); ++i) {
                    const double t0 = points[i][0].get<double>(), t1 = points[i + 1][0].get<double>();
                    const double v0 = points[i][1].get<double>(), v1 = points[i + 1][1].get<double>();
                    for (double t = t0; t < t1 + 1e-9; t += 0.005) {
                        const double f = t1 > t0 ? std::clamp((t - t0) / (t1 - t0), 0.0, 1.0) : 1.0;
                        score.controls.push_back({start + t, channel, 0, 11, static_cast<int>(v0 + (v1 - v0) * f)});
                    }
                }
            }
        }
        Synth synth(soundFont, effect.value("room", 0.3), effect.value("reverbLevel", 0.4));
        synth.Setup(score.channels);
        std::vector<float> clip = synth.Render(score, static_cast<size_t>(seconds * kRate), seconds, 1);
        if (effect.contains("highpass")) Biquad(clip, effect.at("highpass").get<double>(), true);
        if (effect.contains("lowpass")) Biquad(clip, effect.at("lowpass").get<double>(), false);
        // The last part fades out, so nothing is cut off with a click.
        const size_t frames = clip.size() / 2;
        const size_t fade = std::min(frames, static_cast<size_t>(effect.value("fadeOut", 0.05) * kRate));
        for (size_t i = 0; i < fade; ++i) {
            const float f = static_cast<float>(i) / static_cast<float>(fade);
            clip[2 * (frames - 1 - i)] *= f;
            clip[2 * (frames - 1 - i) + 1] *= f;
        }
        const double loudness = Loudness(clip, kRate / 10);
        if (loudness <= 0.0) Fail(name + ": the effect is silent");
        double gain = kEffectLoudness * std::pow(10.0, effect.value("gainDb", 0.0) / 20.0) / loudness;
        gain = std::min(gain, kPeakCeiling / std::max(Peak(clip), 1e-9));
        Scale(clip, gain);
        const double peak = WriteLevelled(assets / "sounds" / (name + ".ogg"), clip, 0.3f, name);
        made.push_back({name, seconds, Db(peak), Db(Loudness(clip, kRate / 10)), 0.0});
    }
    return made;
}

}  // namespace

int main(int argc, char** argv) {
    std::string soundFont = "/usr/share/sounds/sf2/FluidR3_GM.sf2";
    std::string only;
    std::vector<std::string> folders;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--soundfont" && i + 1 < argc) {
            soundFont = argv[++i];
        } else if (arg == "--only" && i + 1 < argc) {
            only = argv[++i];
        } else {
            folders.push_back(arg);
        }
    }
    if (folders.size() != 2) {
        std::fprintf(stderr, "usage: lr_soundmaker [--soundfont FILE] [--only NAME] SOURCES_DIR ASSETS_DIR\n");
        return 2;
    }
    fluid_set_log_function(FLUID_WARN, nullptr, nullptr);  // the sound font's minor complaints
    fluid_set_log_function(FLUID_INFO, nullptr, nullptr);
    try {
        const std::filesystem::path sources = folders[0], assets = folders[1];
        std::vector<Made> made;
        std::vector<std::filesystem::path> songs;
        for (const auto& entry : std::filesystem::directory_iterator(sources / "music")) {
            if (entry.path().extension() == ".json") songs.push_back(entry.path());
        }
        std::sort(songs.begin(), songs.end());
        for (const std::filesystem::path& song : songs) {
            if (!only.empty() && song.stem() != only) continue;
            made.push_back(MakeMusic(song, soundFont, assets));
        }
        for (Made& m : MakeEffects(sources / "effects.json", soundFont, assets, only)) made.push_back(m);
        for (const Made& m : made) {
            std::printf("%-18s %6.2f s  peak %6.1f dBFS  loudness %6.1f dBFS", m.name.c_str(), m.seconds, m.peakDb,
                        m.loudnessDb);
            if (m.seam > 0) std::printf("  loop step %.2f of the 99.9th-percentile step", m.seam);
            std::printf("\n");
        }
    } catch (const Failure& failure) {
        std::fprintf(stderr, "lr_soundmaker: %s\n", failure.what.c_str());
        return 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "lr_soundmaker: %s\n", e.what());
        return 1;
    }
    return 0;
}
