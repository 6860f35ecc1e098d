#pragma once
// Recording and replaying a run's input (`--record FILE`, `--replay FILE`).
//
// File: JSON lines (UTF-8, one JSON object per line).
//   line 1:  {"format":"tarn-input","version":1,"screen":[1280,720]}
//   then one line per frame, in order, frames without events included:
//            {"f":1,"dt":0.016666668,"e":[<event>, ...]}
// "f" counts frames from the start of the recording (1 = the first frame recorded), "dt" is the
// time step the frame was run with (the real, unscaled one) and "e" the raw events the input system
// applied in that frame, in order, in the form of InputEventJson.h. Numbers carry enough digits
// to give back the same floats, so a replayed run sees the same touches and the same time steps.
// The file is flushed after every frame: a run that crashes keeps what it recorded.
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tarn/engine/input/Input.h"

namespace Engine {

class InputRecorder : public std::enable_shared_from_this<InputRecorder> {
public:
    // Starts recording the current runtime's input into `path` (made anew); the next frame is
    // frame 1. Null with a reason when the file cannot be written.
    static std::shared_ptr<InputRecorder> Start(const std::string& path, std::string& error);
    ~InputRecorder();

    // Ends the recording and closes the file (also done when the recorder is dropped).
    void Stop();
    bool recording() const { return out_.is_open(); }
    long framesWritten() const { return frames_; }

private:
    InputRecorder() = default;
    void Write(long frame, float dt, const std::vector<InputEvent>& events);

    std::ofstream out_;
    std::string path_;
    long base_ = 0;
    long frames_ = 0;
    bool failed_ = false;
};

class InputReplay final : public InputSource, public std::enable_shared_from_this<InputReplay> {
public:
    // Reads a whole recording; null with the line and reason when it is not one.
    static std::shared_ptr<InputReplay> Load(const std::string& path, std::string& error);
    static std::shared_ptr<InputReplay> Parse(const std::string& text, std::string& error);

    // Starts feeding the current runtime's input; the next frame run is recorded frame 1. A replay
    // handed to Input::AddSource directly starts with the first frame it is polled in.
    void Start();

    // The time step to run the next frame with, while the recording lasts.
    std::optional<float> NextDeltaTime() const;
    long frameCount() const { return static_cast<long>(frames_.size()); }
    int screenWidth() const { return screenWidth_; }
    int screenHeight() const { return screenHeight_; }
    // Every recorded frame has been fed.
    bool Finished() const override;

    void Poll(long frame, std::vector<InputEvent>& out) override;

private:
    InputReplay() = default;
    struct Frame {
        float dt;
        std::vector<InputEvent> events;
    };
    std::vector<Frame> frames_;
    int screenWidth_ = 0, screenHeight_ = 0;
    long base_ = 0;
    long fed_ = 0;
    bool started_ = false;
};

}  // namespace Engine
