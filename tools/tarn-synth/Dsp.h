#pragma once
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

// Small building blocks for the sound recipes. Everything is deterministic: the same build
// always writes the same files.
namespace TarnSynth {

constexpr int kRate = 48000;
constexpr double kPi = 3.14159265358979323846;

inline double MidiHz(double note) { return 440.0 * std::pow(2.0, (note - 69.0) / 12.0); }

class Random {
public:
    explicit Random(std::uint64_t seed) : s_(seed * 0x9E3779B97F4A7C15ull + 1) {}
    // Uniform in -1..1.
    float Noise() {
        s_ ^= s_ << 13;
        s_ ^= s_ >> 7;
        s_ ^= s_ << 17;
        return static_cast<float>((s_ >> 11) * (1.0 / 4503599627370496.0) - 1.0);
    }

private:
    std::uint64_t s_;
};

// RBJ biquad.
class Biquad {
public:
    static Biquad LowPass(double hz, double q) { return Make(hz, q, 0); }
    static Biquad HighPass(double hz, double q) { return Make(hz, q, 1); }
    static Biquad BandPass(double hz, double q) { return Make(hz, q, 2); }

    float Process(float x) {
        double y = b0_ * x + b1_ * x1_ + b2_ * x2_ - a1_ * y1_ - a2_ * y2_;
        x2_ = x1_;
        x1_ = x;
        y2_ = y1_;
        y1_ = y;
        return static_cast<float>(y);
    }
    // Moves the corner without losing the filter's state (for sweeps).
    void Retune(double hz, double q, int kind) {
        Biquad n = Make(hz, q, kind);
        b0_ = n.b0_; b1_ = n.b1_; b2_ = n.b2_; a1_ = n.a1_; a2_ = n.a2_;
    }

private:
    static Biquad Make(double hz, double q, int kind) {
        hz = std::clamp(hz, 10.0, kRate * 0.45);
        double w = 2 * kPi * hz / kRate, c = std::cos(w), s = std::sin(w), alpha = s / (2 * q);
        double b0, b1, b2, a0 = 1 + alpha, a1 = -2 * c, a2 = 1 - alpha;
        if (kind == 0) { b0 = (1 - c) / 2; b1 = 1 - c; b2 = (1 - c) / 2; }
        else if (kind == 1) { b0 = (1 + c) / 2; b1 = -(1 + c); b2 = (1 + c) / 2; }
        else { b0 = alpha; b1 = 0; b2 = -alpha; }
        Biquad f;
        f.b0_ = b0 / a0; f.b1_ = b1 / a0; f.b2_ = b2 / a0; f.a1_ = a1 / a0; f.a2_ = a2 / a0;
        return f;
    }
    double b0_ = 1, b1_ = 0, b2_ = 0, a1_ = 0, a2_ = 0;
    double x1_ = 0, x2_ = 0, y1_ = 0, y2_ = 0;
};

// A mono track with helpers to lay sounds into it; with `wrap` every write lands modulo the
// length, so tails ring on into the start and the track loops without a seam.
class Track {
public:
    Track(int frames, bool wrap) : d_(static_cast<std::size_t>(frames), 0.f), wrap_(wrap) {}
    int size() const { return static_cast<int>(d_.size()); }
    void Add(long i, float v) {
        long n = static_cast<long>(d_.size());
        if (wrap_) i = ((i % n) + n) % n;
        if (i >= 0 && i < n) d_[static_cast<std::size_t>(i)] += v;
    }
    std::vector<float>& data() { return d_; }
    const std::vector<float>& data() const { return d_; }

private:
    std::vector<float> d_;
    bool wrap_;
};

inline float Env(double t, double attack, double decay) {
    if (t < 0) return 0.f;
    if (t < attack) return static_cast<float>(t / attack);
    return static_cast<float>(std::exp(-(t - attack) / decay));
}

// Runs a filter over a looping signal until its state has settled, so the result loops too.
template <class F>
void ProcessLooped(std::vector<float>& x, F&& filter, int passes = 3) {
    std::vector<float> out(x.size());
    for (int p = 0; p < passes; ++p)
        for (std::size_t i = 0; i < x.size(); ++i) out[i] = filter(x[i]);
    x.swap(out);
}

struct Loudness {
    float peak = 0;
    float rms = 0;       // over the whole sound
    float loudest = 0;   // RMS of the loudest 50 ms: how loud a short effect is heard
};

inline Loudness Measure(const std::vector<float>& x, int channels = 1) {
    Loudness l;
    double sum = 0;
    for (float v : x) {
        l.peak = std::max(l.peak, std::fabs(v));
        sum += static_cast<double>(v) * v;
    }
    l.rms = x.empty() ? 0.f : static_cast<float>(std::sqrt(sum / x.size()));
    const std::size_t window = static_cast<std::size_t>(kRate / 20) * channels;
    if (x.size() <= window) {
        l.loudest = l.rms;
        return l;
    }
    double run = 0;
    for (std::size_t i = 0; i < window; ++i) run += static_cast<double>(x[i]) * x[i];
    double best = run;
    for (std::size_t i = window; i < x.size(); ++i) {
        run += static_cast<double>(x[i]) * x[i] - static_cast<double>(x[i - window]) * x[i - window];
        best = std::max(best, run);
    }
    l.loudest = static_cast<float>(std::sqrt(std::max(best, 0.0) / window));
    return l;
}

inline float Db(float v) { return v > 0 ? 20.f * std::log10(v) : -120.f; }
inline float FromDb(float db) { return std::pow(10.f, db / 20.f); }

// Scales a short effect so its loudest moment, or a steady sound so its average, reaches the
// target, unless that would push the peak above the ceiling.
inline void Normalize(std::vector<float>& x, float levelDb, float peakDb, bool steady = false, int channels = 1) {
    Loudness l = Measure(x, channels);
    float level = steady ? l.rms : l.loudest;
    if (l.peak <= 0 || level <= 0) return;
    float g = std::min(FromDb(levelDb) / level, FromDb(peakDb) / l.peak);
    for (float& v : x) v *= g;
}

// Short linear ramps at both ends of a one-shot sound, so it starts and stops without a click.
inline void Fade(std::vector<float>& x, int channels, double inSeconds, double outSeconds) {
    int frames = static_cast<int>(x.size()) / channels;
    int in = std::min(frames, static_cast<int>(inSeconds * kRate));
    int out = std::min(frames, static_cast<int>(outSeconds * kRate));
    for (int i = 0; i < in; ++i)
        for (int c = 0; c < channels; ++c) x[static_cast<std::size_t>(i) * channels + c] *= static_cast<float>(i) / in;
    for (int i = 0; i < out; ++i)
        for (int c = 0; c < channels; ++c)
            x[static_cast<std::size_t>(frames - 1 - i) * channels + c] *= static_cast<float>(i) / out;
}

}  // namespace TarnSynth
