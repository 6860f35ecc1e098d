#pragma once
// Scripted input: touches (and keys) given by frame, for tests, the bot and `--touch-script FILE`.
//
// Script file: a JSON array of steps. Each step has a "frame" (an integer >= 0, counted from the
// start of the script: frame 1 is the first frame run after Start; frame 0 also goes into that
// frame) and exactly one action. "finger" (integer >= 0, default 0) names the finger of pointer
// actions; positions are screen pixels [x, y] from the bottom-left corner, y up.
//
//   {"frame": 10, "down": [640, 360]}            finger goes down
//   {"frame": 11, "move": [700, 360]}            finger moves
//   {"frame": 40, "up": true}                    finger lifts where it is (or "up": [x, y])
//   {"frame": 41, "cancel": true}                the platform cancels the touch
//   {"frame": 50, "drag": {"from": [100, 100], "to": [300, 100], "frames": 20, "release": true}}
//        down at "from" on frame 50, moves in equal steps on frames 51..70 reaching "to" on
//        frame 70, lifts on frame 71 unless "release" is false
//   {"frame": 80, "tap": [640, 360]}             down on frame 80, up on frame 81
//   {"frame": 90, "key": "Escape"}               key press on frame 90, release on frame 91
//   {"frame": 90, "keyDown": "LeftShift"}        and "keyUp": "LeftShift"
//   {"frame": 95, "text": "abc"}                 typed text
//   {"frame": 96, "wheel": [0, -1]}              mouse wheel
//
// Steps may come in any order; steps of the same frame keep their order in the file. Fingers are
// touch-screen fingers (the first one also drives mouse button 0).
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "tarn/engine/input/Input.h"

namespace Engine {

class ScriptedInput final : public InputSource, public std::enable_shared_from_this<ScriptedInput> {
public:
    static std::shared_ptr<ScriptedInput> Create() { return std::shared_ptr<ScriptedInput>(new ScriptedInput()); }
    // Null with a reason on bad input.
    static std::shared_ptr<ScriptedInput> Parse(std::string_view json, std::string& error);
    static std::shared_ptr<ScriptedInput> LoadFile(const std::string& path, std::string& error);

    // Builders, with the frame numbers of the file format.
    ScriptedInput& Down(int frame, Vector2 p, int finger = 0);
    ScriptedInput& Move(int frame, Vector2 p, int finger = 0);
    ScriptedInput& Up(int frame, int finger = 0);
    ScriptedInput& UpAt(int frame, Vector2 p, int finger = 0);
    ScriptedInput& Cancel(int frame, int finger = 0);
    ScriptedInput& Drag(int frame, Vector2 from, Vector2 to, int frames, int finger = 0, bool release = true);
    ScriptedInput& Tap(int frame, Vector2 p, int finger = 0);
    ScriptedInput& Key(int frame, KeyCode key);
    ScriptedInput& KeyDown(int frame, KeyCode key);
    ScriptedInput& KeyUp(int frame, KeyCode key);
    ScriptedInput& Text(int frame, std::string utf8);
    ScriptedInput& Wheel(int frame, Vector2 delta);
    ScriptedInput& Raw(int frame, InputEvent event);

    // Starts feeding the current runtime's input; frame 1 is the next frame to run. A script
    // handed to Input::AddSource directly starts with the first frame it is polled in.
    void Start();
    // The last frame with a step (0 when empty).
    int lastFrame() const;
    bool Finished() const override { return started_ && next_ >= resolved_.size(); }

    void Poll(long frame, std::vector<InputEvent>& out) override;

private:
    ScriptedInput() = default;

    enum class Action { Down, Move, Up, Cancel, Raw };
    struct Step {
        int frame;
        Action action;
        int finger;
        bool hasPosition;
        Vector2 position;
        InputEvent raw;
    };
    struct Resolved {
        int frame;
        InputEvent event;
    };
    ScriptedInput& Add(Step s);
    void Resolve();

    std::vector<Step> steps_;
    std::vector<Resolved> resolved_;
    std::size_t next_ = 0;
    long base_ = 0;
    bool started_ = false;
};

}  // namespace Engine
