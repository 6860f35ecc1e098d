/*
 * Builds clips with known samples, measures captured stereo output and collects log lines for the
 * audio tests. Sine and Constant make the input; SoundingFrames and ZeroCrossings turn the
 * interleaved capture into a length and a pitch that can be compared with a calculation.
 * LogCapture listens to the log for as long as it exists.
 */
#pragma once
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tarn/engine/audio/AudioClip.h"
#include "tarn/engine/core/Log.h"

namespace AudioTest {

// The channels get the same value, so a test can look at one side alone.
inline std::shared_ptr<Engine::AudioClip> Sine(const std::string& name, float hz, float seconds, int rate = 48000,
                                               int channels = 1, float amplitude = 0.5f) {
    int n = static_cast<int>(std::lround(seconds * rate));
    std::vector<float> d(static_cast<std::size_t>(n) * channels);
    for (int i = 0; i < n; ++i) {
        float v = amplitude * std::sin(2.0 * M_PI * hz * i / rate);
        for (int c = 0; c < channels; ++c) d[static_cast<std::size_t>(i) * channels + c] = v;
    }
    return Engine::AudioClip::Create(name, n, channels, rate, std::move(d));
}

inline std::shared_ptr<Engine::AudioClip> Constant(const std::string& name, float value, int frames, int rate = 48000) {
    return Engine::AudioClip::Create(name, frames, 1, rate, std::vector<float>(frames, value));
}

// Frames (of a stereo capture) up to and including the last one that is not silent.
inline int SoundingFrames(const std::vector<float>& stereo) {
    // Searching from the end keeps silent gaps inside the sound from cutting the count short; an
    // empty or silent capture gives 0.
    for (int i = static_cast<int>(stereo.size() / 2) - 1; i >= 0; --i)
        if (stereo[2 * i] != 0.f || stereo[2 * i + 1] != 0.f) return i + 1;
    return 0;
}

// Sign changes of the left channel within the first `frames` frames.
inline int ZeroCrossings(const std::vector<float>& stereo, int frames) {
    int count = 0;
    // Zero counts as positive, so 1, 0, -1 is one crossing and not two.
    for (int i = 1; i < frames && 2 * i < static_cast<int>(stereo.size()); ++i)
        if ((stereo[2 * (i - 1)] < 0.f) != (stereo[2 * i] < 0.f)) ++count;
    return count;
}

// Collects engine log lines at or above a level while alive.
class LogCapture {
public:
    explicit LogCapture(Engine::LogLevel min = Engine::LogLevel::Warning) {
        // The sink holds `this`, so the object must stay in place until the destructor removes the
        // sink.
        id_ = Engine::Log::AddSink([this, min](Engine::LogLevel l, std::string_view m) {
            if (l >= min) lines.emplace_back(m);
        });
    }
    ~LogCapture() { Engine::Log::RemoveSink(id_); }
    int Count(const std::string& part) const {
        int n = 0;
        // A line counts once however often it contains `part`.
        for (auto& l : lines) n += l.find(part) != std::string::npos;
        return n;
    }
    std::vector<std::string> lines;

private:
    int id_;
};

}  // namespace AudioTest
