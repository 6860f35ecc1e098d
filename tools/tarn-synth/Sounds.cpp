#include "tarn/tools/tarn-synth/Sounds.h"

#include <cmath>
#include <functional>
#include <map>
#include <sstream>
#include <stdexcept>

#include "tarn/tools/tarn-synth/Dsp.h"

namespace TarnSynth {

namespace {

using Samples = std::vector<float>;

int Frames(double seconds) { return static_cast<int>(std::lround(seconds * kRate)); }
double Sine(double hz, double t) { return std::sin(2 * kPi * hz * t); }

// Levels: effects sit clearly above the music, which stays in the background. Effects that come
// in quick runs (bill, gold, pay) and the button click are a little quieter than the one-off ones; the helicopter
// drones on under the action.
constexpr float kSoftEffectLevel = -15.f, kEffectLevel = -12.f, kEffectPeak = -3.f;
constexpr float kDroneLevel = -22.f;
constexpr float kMusicLevel = -20.f, kMusicPeak = -3.f;

// A paper flick with a small bright blip: picked up many times in a row, so short and light.
Samples Bill() {
    Samples x(Frames(0.12));
    Random rnd(11);
    auto flick = Biquad::BandPass(4200, 1.2);
    for (std::size_t i = 0; i < x.size(); ++i) {
        double t = static_cast<double>(i) / kRate;
        float noise = flick.Process(rnd.Noise()) * Env(t, 0.002, 0.018);
        double blip = Sine(1568, t) * Env(t, 0.003, 0.035) + 0.3 * Sine(2352, t) * Env(t, 0.003, 0.02);
        x[i] = 0.9f * noise + 0.5f * static_cast<float>(blip);
    }
    Fade(x, 1, 0.001, 0.01);
    Normalize(x, kSoftEffectLevel, kEffectPeak);
    return x;
}

// A metal bar clink: inharmonic partials of a struck bar, the higher ones dying first.
Samples Gold() {
    Samples x(Frames(0.45));
    Random rnd(12);
    auto tick = Biquad::HighPass(3000, 0.7);
    const double f0 = 1960;
    const double ratio[] = {1.0, 2.756, 5.404, 8.933};
    const double amp[] = {1.0, 0.5, 0.25, 0.12};
    const double decay[] = {0.22, 0.12, 0.07, 0.04};
    for (std::size_t i = 0; i < x.size(); ++i) {
        double t = static_cast<double>(i) / kRate;
        double v = 0;
        for (int k = 0; k < 4; ++k) v += amp[k] * Sine(f0 * ratio[k], t) * Env(t, 0.001, decay[k]);
        v += 0.4 * tick.Process(rnd.Noise()) * Env(t, 0.0005, 0.004);
        x[i] = static_cast<float>(v);
    }
    Fade(x, 1, 0.0005, 0.03);
    Normalize(x, kSoftEffectLevel, kEffectPeak);
    return x;
}

// A short rising "bloop" for each item handed over.
Samples Pay() {
    Samples x(Frames(0.1));
    double phase = 0;
    for (std::size_t i = 0; i < x.size(); ++i) {
        double t = static_cast<double>(i) / kRate;
        double hz = 520 + 360 * (1 - std::exp(-t / 0.015));
        phase += 2 * kPi * hz / kRate;
        double v = (std::sin(phase) + 0.2 * std::sin(2 * phase)) * Env(t, 0.002, 0.03);
        x[i] = static_cast<float>(v);
    }
    Fade(x, 1, 0.001, 0.015);
    Normalize(x, kSoftEffectLevel, kEffectPeak);
    return x;
}

// A button press: a dry tick with a short, high knock under it, over before the finger lifts.
Samples Click() {
    Samples x(Frames(0.06));
    Random rnd(14);
    auto tick = Biquad::BandPass(3200, 1.5);
    for (std::size_t i = 0; i < x.size(); ++i) {
        double t = static_cast<double>(i) / kRate;
        double knock = Sine(1320, t) * Env(t, 0.0008, 0.012) + 0.4 * Sine(660, t) * Env(t, 0.0008, 0.018);
        x[i] = 0.8f * tick.Process(rnd.Noise()) * Env(t, 0.0004, 0.004) + 0.6f * static_cast<float>(knock);
    }
    Fade(x, 1, 0.0005, 0.01);
    Normalize(x, kSoftEffectLevel, kEffectPeak);
    return x;
}

// A wooden thunk, then a quick sparkle up a major chord: something got built.
Samples Build() {
    Samples x(Frames(0.8));
    Random rnd(13);
    auto dust = Biquad::LowPass(900, 0.8);
    double phase = 0;
    const double notes[] = {84, 88, 91, 96};
    for (std::size_t i = 0; i < x.size(); ++i) {
        double t = static_cast<double>(i) / kRate;
        phase += 2 * kPi * (70 + 110 * std::exp(-t / 0.03)) / kRate;
        double v = std::sin(phase) * Env(t, 0.001, 0.09) + 0.5 * dust.Process(rnd.Noise()) * Env(t, 0.001, 0.03);
        for (int k = 0; k < 4; ++k) {
            double s = t - (0.05 + 0.06 * k);
            if (s < 0) continue;
            double hz = MidiHz(notes[k]);
            v += 0.35 * (Sine(hz, s) + 0.35 * Sine(2 * hz, s) + 0.12 * Sine(3 * hz, s)) * Env(s, 0.002, 0.18);
        }
        x[i] = static_cast<float>(v);
    }
    Fade(x, 1, 0.0005, 0.08);
    Normalize(x, kEffectLevel, kEffectPeak);
    return x;
}

// A soft square-ish voice: odd harmonics, rolled off so it stays round.
double Brass(double hz, double t) {
    double v = 0;
    for (int n = 1; n <= 9; n += 2) {
        if (n * hz > kRate * 0.45) break;
        v += Sine(n * hz, t) / n * std::exp(-n * hz / 6000.0);
    }
    return v;
}

// A rising arpeggio into a held top note with a shimmering chord: level up.
Samples Levelup() {
    Samples x(Frames(1.3));
    struct Note { double midi, start, decay; };
    const Note notes[] = {{79, 0.0, 0.12}, {84, 0.08, 0.12}, {88, 0.16, 0.12}, {91, 0.24, 0.14}, {96, 0.32, 0.5}};
    for (std::size_t i = 0; i < x.size(); ++i) {
        double t = static_cast<double>(i) / kRate;
        double v = 0;
        for (const Note& n : notes) {
            double s = t - n.start;
            if (s >= 0) v += 0.5 * Brass(MidiHz(n.midi), s) * Env(s, 0.005, n.decay);
        }
        double s = t - 0.32;
        if (s >= 0) {
            double tremolo = 0.75 + 0.25 * std::sin(2 * kPi * 7 * s);
            for (double m : {84.0, 88.0, 91.0}) v += 0.12 * Sine(MidiHz(m), s) * Env(s, 0.02, 0.45) * tremolo;
        }
        x[i] = static_cast<float>(v);
    }
    Fade(x, 1, 0.001, 0.1);
    Normalize(x, kEffectLevel, kEffectPeak);
    return x;
}

// A starter motor cranks a few strokes, the engine catches, revs once and settles to idle.
Samples StartEngine() {
    const double length = 2.4;
    Samples x(Frames(length));
    Random rnd(14);
    auto rattle = Biquad::BandPass(1200, 1.5);
    auto motorTone = Biquad::LowPass(1800, 0.7);
    auto bodyLow = Biquad::LowPass(160, 4.0);
    auto bodyMid = Biquad::LowPass(420, 1.5);
    // The bursts all push one way; without this the sound would sit off centre.
    auto dcBlock = Biquad::HighPass(35, 0.7);
    double firePhase = 0, motorPhase = 0, sinceFiring = 1;
    float firingStrength = 0;
    for (std::size_t i = 0; i < x.size(); ++i) {
        double t = static_cast<double>(i) / kRate;
        double v = 0;
        // Starter: a whirring motor that labours on each compression stroke.
        if (t < 0.8) {
            double stroke = std::pow(std::sin(kPi * 8.5 * t), 2);
            double load = 0.55 + 0.45 * stroke;
            motorPhase += 2 * kPi * (140 + 25 * stroke) / kRate;
            double saw = 0;
            for (int n = 1; n <= 12; ++n) saw += std::sin(n * motorPhase) / n;
            double gate = t < 0.72 ? 1.0 : std::exp(-(t - 0.72) / 0.03);
            v += (0.4 * motorTone.Process(static_cast<float>(saw)) + 0.2 * rattle.Process(rnd.Noise())) * load * gate;
        }
        // Engine: each firing is a short burst through resonant filters; the firing rate carries the revs.
        if (t >= 0.6) {
            double s = t - 0.6;
            double rate = s < 0.3 ? 18 + (75 - 18) * (s / 0.3) : 32 + (75 - 32) * std::exp(-(s - 0.3) / 0.25);
            rate += 0.8 * std::sin(2 * kPi * 1.3 * s);
            firePhase += rate / kRate;
            if (firePhase >= 1) {
                firePhase -= 1;
                sinceFiring = 0;
                firingStrength = 1.f + 0.2f * rnd.Noise();
            }
            sinceFiring += 1.0 / kRate;
            float excite = static_cast<float>(firingStrength * std::exp(-sinceFiring / 0.004) * (1 + 0.5 * rnd.Noise()));
            double body = dcBlock.Process(static_cast<float>(0.9 * bodyLow.Process(excite) + 0.5 * bodyMid.Process(excite)));
            double in = std::min(1.0, s / 0.05);
            double out = t < 1.8 ? 1.0 : std::max(0.0, 1 - (t - 1.8) / (length - 1.8));
            v += body * in * out;
        }
        x[i] = static_cast<float>(v);
    }
    Fade(x, 1, 0.002, 0.05);
    Normalize(x, kEffectLevel, kEffectPeak);
    return x;
}

// Helicopter, two seconds that repeat seamlessly: twelve blade passes of filtered noise with a
// low thump, a steady turbine whine and rotor wash. Every periodic part has a whole number of
// cycles in the loop, and the filters run over the loop until they have settled.
Samples Heri() {
    const int n = 2 * kRate;
    const int pass = n / 12;
    Random rnd(15);
    Samples noise(n);
    for (float& v : noise) v = rnd.Noise();
    Samples blade(n), wash = noise;
    std::vector<double> env(n);
    for (int i = 0; i < n; ++i) {
        double p = static_cast<double>(i % pass) / pass;
        env[i] = p < 0.02 ? p / 0.02 : std::exp(-(p - 0.02) / 0.12);
        blade[i] = static_cast<float>(noise[i] * env[i]);
    }
    auto whop = Biquad::BandPass(300, 0.9);
    ProcessLooped(blade, [&](float v) { return whop.Process(v); });
    auto washFilter = Biquad::LowPass(200, 0.7);
    ProcessLooped(wash, [&](float v) { return washFilter.Process(v); });
    Samples x(n);
    for (int i = 0; i < n; ++i) {
        double t = static_cast<double>(i) / kRate;
        double thump = Sine(60, t) * env[i] * env[i];
        double whine = (0.05 * Sine(1500, t) + 0.03 * Sine(2250, t)) * (0.8 + 0.2 * env[i]);
        x[i] = static_cast<float>(1.2 * blade[i] + 0.5 * thump + whine + 0.25 * wash[i]);
    }
    Normalize(x, kDroneLevel, kEffectPeak, true);
    return x;
}

// ---- music ----

int NoteNumber(const std::string& name) {
    static const std::map<char, int> base{{'C', 0}, {'D', 2}, {'E', 4}, {'F', 5}, {'G', 7}, {'A', 9}, {'B', 11}};
    std::size_t i = 0;
    int semitone = base.at(name[i++]);
    if (name[i] == '#') { ++semitone; ++i; }
    else if (name[i] == 'b') { --semitone; ++i; }
    return 12 * (std::stoi(name.substr(i)) + 1) + semitone;
}

struct Event { int bar; int eighth; int length; int note; };

// "E5:1 G5:2 r:1" per bar; lengths in eighth notes, eight to a bar.
std::vector<Event> ParseBars(const std::vector<std::string>& bars) {
    std::vector<Event> out;
    for (std::size_t b = 0; b < bars.size(); ++b) {
        std::istringstream in(bars[b]);
        std::string token;
        int pos = 0;
        while (in >> token) {
            auto colon = token.find(':');
            std::string name = token.substr(0, colon);
            int length = std::stoi(token.substr(colon + 1));
            if (name != "r") out.push_back({static_cast<int>(b), pos, length, NoteNumber(name)});
            pos += length;
        }
        if (pos != 8) throw std::logic_error("bar " + std::to_string(b + 1) + " does not hold eight eighths");
    }
    return out;
}

class Stereo {
public:
    explicit Stereo(int frames) : l(frames, true), r(frames, true) {}
    void Add(long i, float v, float pan) {
        double th = (pan + 1) * kPi / 4;
        l.Add(i, static_cast<float>(v * std::cos(th)));
        r.Add(i, static_cast<float>(v * std::sin(th)));
    }
    Track l, r;
};

constexpr int kEighth = kRate / 4;  // 120 bpm
constexpr int kBar = 8 * kEighth;
constexpr int kBars = 16;

// A note of `seconds` with a release tail, laid into the stereo mix.
template <class Voice>
void AddNote(Stereo& mix, long start, double seconds, double release, Voice&& voice, float gain, float pan) {
    long len = Frames(seconds + release);
    for (long i = 0; i < len; ++i) {
        double t = static_cast<double>(i) / kRate;
        double gate = t < seconds ? 1.0 : std::exp(-(t - seconds) / (release / 4));
        mix.Add(start + i, static_cast<float>(voice(t) * gate * gain), pan);
    }
}

// The tune: a bell-like voice, on a track of its own (its echo is added after the loop is laid out).
void LayTune(Track& lead) {
    const std::vector<std::string> tune = {
        "E5:1 G5:1 C6:2 B5:1 C6:1 G5:2", "D6:1 C6:1 B5:1 G5:1 D5:2 G5:2",
        "C6:1 B5:1 A5:2 E5:1 A5:1 C6:2", "A5:1 G5:1 F5:1 A5:1 G5:4",
        "E5:1 G5:1 C6:2 D6:1 E6:1 D6:2", "B5:1 D6:1 G6:2 F6:1 E6:1 D6:2",
        "C6:1 A5:1 F5:2 D6:1 B5:1 G5:2", "C6:4 r:2 E5:1 G5:1",
        "A5:2 C6:2 F6:2 E6:1 D6:1",      "D6:2 B5:2 G5:2 A5:1 B5:1",
        "G5:2 B5:2 E6:3 D6:1",           "C6:2 A5:2 E5:2 G5:1 A5:1",
        "F5:1 A5:1 D6:2 C6:1 D6:1 F6:2", "E6:1 D6:1 B5:2 G5:1 A5:1 B5:2",
        "C6:1 A5:1 F5:1 A5:1 C6:1 D6:1 E6:1 F6:1", "G6:2 F6:1 E6:1 D6:1 B5:1 G5:2",
    };
    for (const Event& e : ParseBars(tune)) {
        double hz = MidiHz(e.note);
        long start = static_cast<long>(e.bar) * kBar + static_cast<long>(e.eighth) * kEighth;
        double seconds = e.length * 0.25 * 0.9;
        long len = Frames(seconds + 0.3);
        for (long i = 0; i < len; ++i) {
            double t = static_cast<double>(i) / kRate;
            double gate = t < seconds ? 1.0 : std::exp(-(t - seconds) / 0.06);
            double v = (Sine(hz, t) + 0.1 * Sine(3 * hz, t)) * Env(t, 0.004, 0.45) +
                       0.25 * Sine(4 * hz, t) * Env(t, 0.001, 0.05);
            lead.Add(start + i, static_cast<float>(v * gate * 0.26));
        }
    }
}

// The chords, two a bar (first and second half): a soft pad, off-beat piano stabs and the bass.
void LayChords(Stereo& mix) {
    const std::vector<std::string> chords = {"C", "C", "G", "G", "Am", "Am", "F", "F", "C", "C", "G", "G",
                                             "F", "G", "C", "C", "F", "F", "G", "G", "Em", "Em", "Am", "Am",
                                             "Dm", "Dm", "G", "G", "F", "F", "G", "G"};
    const std::map<std::string, std::vector<int>> voicing{
        {"C", {60, 64, 67}}, {"G", {59, 62, 67}}, {"Am", {57, 60, 64}},
        {"F", {57, 60, 65}}, {"Em", {59, 64, 67}}, {"Dm", {57, 62, 65}}};
    const std::map<std::string, int> root{{"C", 36}, {"G", 43}, {"Am", 45}, {"F", 41}, {"Em", 40}, {"Dm", 38}};

    for (int half = 0; half < kBars * 2; ++half) {
        const std::string& chord = chords[half];
        long halfStart = static_cast<long>(half) * (kBar / 2);
        // Pad: the chord held softly, a hair detuned between the sides.
        for (int m : voicing.at(chord)) {
            double hz = MidiHz(m);
            AddNote(mix, halfStart, 0.95, 0.3, [hz](double t) { return Env(t, 0.08, 10.0) * (Sine(hz, t) + 0.3 * Sine(2 * hz, t)); },
                    0.035f, -0.6f);
            AddNote(mix, halfStart, 0.95, 0.3,
                    [hz](double t) { return Env(t, 0.08, 10.0) * (Sine(hz * 1.003, t) + 0.3 * Sine(2 * hz * 1.003, t)); },
                    0.035f, 0.6f);
        }
        // Off-beat piano stabs on the "and" of each beat.
        for (int beat = 0; beat < 2; ++beat) {
            long at = halfStart + (2 * beat + 1) * kEighth;
            for (int m : voicing.at(chord)) {
                double hz = MidiHz(m + 12);
                AddNote(mix, at, 0.12, 0.08,
                        [hz](double t) { return Env(t, 0.003, 0.12) * (Sine(hz, t) + 0.4 * Sine(2 * hz, t) + 0.15 * Sine(3 * hz, t)); },
                        0.075f, -0.25f);
            }
        }
        // Bass: root, root, octave / root, fifth, octave on the eighths of each half bar.
        int r = root.at(chord);
        const int steps[3][2] = {{0, 0}, {2, 0}, {3, 12}};
        const int steps2[3][2] = {{0, 0}, {2, 7}, {3, 12}};
        const auto& use = half % 2 == 0 ? steps : steps2;
        for (const auto& s : use) {
            double hz = MidiHz(r + s[1]);
            AddNote(mix, halfStart + s[0] * kEighth, s[0] == 0 ? 0.22 : 0.12, 0.05,
                    [hz](double t) { return Env(t, 0.004, 0.25) * (Sine(hz, t) + 0.5 * Sine(2 * hz, t) + 0.2 * Sine(3 * hz, t)); },
                    0.30f, 0.f);
        }
    }
}

// The drum kit: kick on the beats (and a pickup every fourth bar), snare on two and four with a
// fill at the end, closed hats on every eighth and an open one at the end of each second bar.
void LayDrums(Stereo& mix, Random& rnd) {
    for (int bar = 0; bar < kBars; ++bar) {
        long barStart = static_cast<long>(bar) * kBar;
        for (int e = 0; e < 8; ++e) {
            long at = barStart + e * kEighth;
            if (e == 0 || e == 4 || (bar % 4 == 3 && e == 7)) {
                double phase = 0;
                for (long i = 0; i < Frames(0.35); ++i) {
                    double t = static_cast<double>(i) / kRate;
                    phase += 2 * kPi * (50 + 100 * std::exp(-t / 0.03)) / kRate;
                    mix.Add(at + i, static_cast<float>(0.55 * std::sin(phase) * Env(t, 0.001, 0.18)), 0.f);
                }
            }
            bool fill = bar == kBars - 1 && e >= 6;
            if (e == 2 || e == 6 || fill) {
                int hits = fill ? 2 : 1;
                for (int h = 0; h < hits; ++h) {
                    long hit = at + h * kEighth / 2;
                    float gain = fill && h == 1 ? 0.14f : 0.2f;
                    auto body = Biquad::BandPass(1800, 0.7);
                    for (long i = 0; i < Frames(0.25); ++i) {
                        double t = static_cast<double>(i) / kRate;
                        double v = body.Process(rnd.Noise()) * Env(t, 0.001, 0.09) + 0.5 * Sine(190, t) * Env(t, 0.001, 0.05);
                        mix.Add(hit + i, static_cast<float>(v * gain), 0.05f);
                    }
                }
            }
            bool open = e == 7 && bar % 2 == 1;
            auto air = Biquad::HighPass(7000, 0.7);
            float gain = e % 2 ? 0.11f : 0.07f;
            for (long i = 0; i < Frames(open ? 0.3 : 0.08); ++i) {
                double t = static_cast<double>(i) / kRate;
                mix.Add(at + i, static_cast<float>(air.Process(rnd.Noise()) * Env(t, 0.0005, open ? 0.12 : 0.025) * gain), 0.3f);
            }
        }
    }
}

// The tune in the middle with a dotted-eighth echo to the left and twice that to the right.
void MixTuneWithEcho(Stereo& mix, const Track& lead, int n) {
    Samples dry = lead.data();
    auto echoOf = [&](int delay, float feedback) {
        Samples wet = dry;
        std::vector<float> line(delay, 0.f);
        std::size_t pos = 0;
        ProcessLooped(wet, [&](float x) {
            float y = line[pos];
            line[pos] = x + y * feedback;
            pos = (pos + 1) % line.size();
            return y;
        });
        return wet;
    };
    Samples echoL = echoOf(3 * kEighth / 2, 0.3f), echoR = echoOf(3 * kEighth, 0.25f);
    for (int i = 0; i < n; ++i) {
        mix.l.Add(i, 0.707f * dry[i] + 0.22f * echoL[i]);
        mix.r.Add(i, 0.707f * dry[i] + 0.22f * echoR[i]);
    }
}

// A cheerful 32-second loop at 120 beats a minute in C major: sixteen bars of
// C G Am F / C G F-G C, then F G Em Am / Dm G F G leading back to the top, with bass, off-beat
// piano chords, a soft pad, a bell-like tune with an echo, and a light drum kit. Everything is
// laid into looping tracks, so tails ring on into the start and the loop has no seam.
Samples Music() {
    const int n = kBars * kBar;
    Stereo mix(n);
    Track lead(n, true);
    Random rnd(16);
    LayTune(lead);
    LayChords(mix);
    LayDrums(mix, rnd);
    MixTuneWithEcho(mix, lead, n);

    Samples out(static_cast<std::size_t>(n) * 2);
    for (int i = 0; i < n; ++i) {
        out[2 * i] = mix.l.data()[i];
        out[2 * i + 1] = mix.r.data()[i];
    }
    Normalize(out, kMusicLevel, kMusicPeak, true, 2);
    return out;
}

}  // namespace

std::vector<std::string> SoundNames() { return {"bill", "gold", "build", "pay", "click", "Lvup", "StartEngine", "heri", "BGM"}; }

Sound Synthesize(const std::string& name) {
    static const std::map<std::string, std::function<Samples()>> effects{
        {"bill", Bill}, {"gold", Gold}, {"build", Build}, {"pay", Pay}, {"click", Click},
        {"Lvup", Levelup}, {"StartEngine", StartEngine}, {"heri", Heri}};
    Sound s;
    s.name = name;
    if (name == "BGM") {
        s.folder = "BGM";
        s.channels = 2;
        s.loop = true;
        s.samples = Music();
        return s;
    }
    auto it = effects.find(name);
    if (it == effects.end()) return s;
    s.folder = "SE";
    s.loop = name == "heri";
    s.samples = it->second();
    return s;
}

}  // namespace TarnSynth
