/*
 * Builds a timeline of touches, keys, text and wheel events, from JSON or from chained calls, and
 * feeds it to the input system frame by frame. The builder calls only append steps, in any order;
 * when the script starts, Resolve sorts them by frame and turns them into raw events, filling in
 * positions that were left out. Poll then walks the resolved list with next_, handing out what is
 * due. Frame numbers in a script count from its start, with base_ mapping them to the run's own
 * frame count.
 */
#include "tarn/engine/input/ScriptedInput.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <fstream>
#include <map>
#include <sstream>

#include "tarn/engine/core/Time.h"
#include "tarn/engine/input/InputEventJson.h"

namespace Engine {

namespace {
// ReadStep picks its action from this list, so a name added here also needs a branch there;
// without one the step would be accepted and do nothing. The error text for a missing action
// repeats the names too.
constexpr const char* kActions[] = {"down", "move", "up", "cancel", "drag", "tap", "key", "keyDown", "keyUp", "text", "wheel"};

bool ReadKey(const nlohmann::json& j, KeyCode& out, std::string& error) {
    // The type test comes first so that get<std::string> never runs on another type. The
    // assignment inside the condition also refuses the name "None".
    if (!j.is_string() || (out = KeyCodeFromName(j.get<std::string>())) == KeyCode::None) {
        error = "unknown key " + j.dump();
        return false;
    }
    return true;
}

bool ReadStep(ScriptedInput& script, const nlohmann::json& s, std::string& error) {
    if (!s.is_object()) { error = "a step must be an object"; return false; }
    // The upper limits keep later sums within int: the longest drag, started at the last allowed
    // frame, ends at 100'000'000 + 1'000'000 + 1.
    if (!s.contains("frame") || !s["frame"].is_number_integer() || s["frame"].get<long long>() < 0 ||
        s["frame"].get<long long>() > 100'000'000) {
        error = "\"frame\" must be an integer from 0";
        return false;
    }
    int frame = static_cast<int>(s["frame"].get<long long>());
    int finger = 0;
    if (s.contains("finger")) {
        if (!s["finger"].is_number_integer() || s["finger"].get<long long>() < 0 || s["finger"].get<long long>() > 1000) {
            error = "\"finger\" must be an integer from 0";
            return false;
        }
        finger = static_cast<int>(s["finger"].get<long long>());
    }
    const char* action = nullptr;
    // The whole list is searched even after a match, so that a step naming two actions is refused
    // instead of having one silently ignored.
    for (const char* a : kActions) {
        if (s.contains(a)) {
            if (action) { error = std::string("a step has one action, found \"") + action + "\" and \"" + a + "\""; return false; }
            action = a;
        }
    }
    if (!action) { error = "a step needs an action (down, move, up, cancel, drag, tap, key, keyDown, keyUp, text, wheel)"; return false; }
    const auto& v = s[action];
    std::string a = action;
    Vector2 p;
    auto position = [&](Vector2& out) {
        if (ReadVector2(v, out)) return true;
        error = "\"" + a + "\" needs [x, y]";
        return false;
    };
    if (a == "down") { if (!position(p)) return false; script.Down(frame, p, finger); }
    else if (a == "move") { if (!position(p)) return false; script.Move(frame, p, finger); }
    else if (a == "tap") { if (!position(p)) return false; script.Tap(frame, p, finger); }
    else if (a == "wheel") { if (!position(p)) return false; script.Wheel(frame, p); }
    else if (a == "up" || a == "cancel") {
        // `true` lifts or cancels the finger at its last position, which Resolve looks up; `false`
        // is refused. Only "up" may name a position of its own.
        if (v.is_boolean() && v.get<bool>()) {
            if (a == "up") script.Up(frame, finger);
            else script.Cancel(frame, finger);
        } else if (a == "up" && ReadVector2(v, p)) {
            script.UpAt(frame, p, finger);
        } else {
            error = "\"" + a + "\" needs true" + (a == "up" ? " or [x, y]" : "");
            return false;
        }
    } else if (a == "drag") {
        Vector2 from, to;
        if (!v.is_object() || !v.contains("from") || !ReadVector2(v["from"], from) || !v.contains("to") ||
            !ReadVector2(v["to"], to)) {
            error = "\"drag\" needs \"from\": [x, y] and \"to\": [x, y]";
            return false;
        }
        // An absent or non-integer "frames" becomes 0 and so fails the range test below with the
        // same message.
        long long frames = v.contains("frames") && v["frames"].is_number_integer() ? v["frames"].get<long long>() : 0;
        if (frames < 1 || frames > 1'000'000) { error = "\"drag\" needs \"frames\" from 1 to 1000000"; return false; }
        // With "release" false the finger stays down after the drag, so later steps can move it on
        // or lift it.
        bool release = true;
        if (v.contains("release")) {
            if (!v["release"].is_boolean()) { error = "\"release\" must be true or false"; return false; }
            release = v["release"].get<bool>();
        }
        script.Drag(frame, from, to, static_cast<int>(frames), finger, release);
    } else if (a == "key" || a == "keyDown" || a == "keyUp") {
        KeyCode k;
        if (!ReadKey(v, k, error)) return false;
        if (a == "key") script.Key(frame, k);
        else if (a == "keyDown") script.KeyDown(frame, k);
        else script.KeyUp(frame, k);
    } else if (a == "text") {
        if (!v.is_string()) { error = "\"text\" needs a string"; return false; }
        script.Text(frame, v.get<std::string>());
    }
    return true;
}
}  // namespace

std::shared_ptr<ScriptedInput> ScriptedInput::Parse(std::string_view json, std::string& error) {
    nlohmann::json doc = nlohmann::json::parse(json.begin(), json.end(), nullptr, false);
    if (doc.is_discarded()) { error = "the touch script is not valid JSON"; return nullptr; }
    if (!doc.is_array()) { error = "a touch script is a JSON array of steps"; return nullptr; }
    auto script = Create();
    // Steps are numbered from 0 in messages, and the first bad one discards the whole script.
    for (std::size_t i = 0; i < doc.size(); ++i) {
        std::string why;
        bool ok = false;
        try {
            ok = ReadStep(*script, doc[i], why);
        } catch (const nlohmann::json::exception& e) {
            // When ReadStep throws, `ok` is still false, so the exception text is reported like
            // any other step error.
            why = e.what();
        }
        if (!ok) {
            error = "step " + std::to_string(i) + ": " + why;
            return nullptr;
        }
    }
    return script;
}

std::shared_ptr<ScriptedInput> ScriptedInput::LoadFile(const std::string& path, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) { error = "cannot open touch script " + path; return nullptr; }
    std::stringstream text;
    text << in.rdbuf();
    auto script = Parse(text.str(), error);
    if (!script) error = path + ": " + error;
    return script;
}

ScriptedInput& ScriptedInput::Add(Step s) {
    // Resolve works from a copy of steps_ made when the script starts, so a step added after that
    // is not fed until Resolve runs again.
    steps_.push_back(std::move(s));
    return *this;
}

ScriptedInput& ScriptedInput::Down(int frame, Vector2 p, int finger) { return Add({frame, Action::Down, finger, true, p, {}}); }
ScriptedInput& ScriptedInput::Move(int frame, Vector2 p, int finger) { return Add({frame, Action::Move, finger, true, p, {}}); }
// The `false` marks the position as missing; Resolve fills it in.
ScriptedInput& ScriptedInput::Up(int frame, int finger) { return Add({frame, Action::Up, finger, false, {}, {}}); }
ScriptedInput& ScriptedInput::UpAt(int frame, Vector2 p, int finger) { return Add({frame, Action::Up, finger, true, p, {}}); }
ScriptedInput& ScriptedInput::Cancel(int frame, int finger) { return Add({frame, Action::Cancel, finger, false, {}, {}}); }

// For frame 10, x from 0 to 100 and 4 frames, the finger goes down at 10, moves to 25, 50, 75 and
// 100 at frames 11 to 14, and lifts at 15.
ScriptedInput& ScriptedInput::Drag(int frame, Vector2 from, Vector2 to, int frames, int finger, bool release) {
    // At least one move is made, which also keeps the division below away from zero.
    frames = std::max(frames, 1);
    Down(frame, from, finger);
    for (int i = 1; i <= frames; ++i) {
        float t = static_cast<float>(i) / static_cast<float>(frames);
        // The last move uses `to` itself, so rounding in the interpolation cannot leave the finger
        // slightly off the target.
        Move(frame + i, i == frames ? to : from + (to - from) * t, finger);
    }
    if (release) Up(frame + frames + 1, finger);
    return *this;
}

// Down and up are put on neighbouring frames, so the press and the release are each due in a frame
// of their own.
ScriptedInput& ScriptedInput::Tap(int frame, Vector2 p, int finger) {
    Down(frame, p, finger);
    return UpAt(frame + 1, p, finger);
}

ScriptedInput& ScriptedInput::Key(int frame, KeyCode key) {
    KeyDown(frame, key);
    return KeyUp(frame + 1, key);
}
ScriptedInput& ScriptedInput::KeyDown(int frame, KeyCode key) { return Raw(frame, InputEvents::KeyDown(key)); }
ScriptedInput& ScriptedInput::KeyUp(int frame, KeyCode key) { return Raw(frame, InputEvents::KeyUp(key)); }
ScriptedInput& ScriptedInput::Text(int frame, std::string utf8) { return Raw(frame, InputEvents::Text(std::move(utf8))); }
ScriptedInput& ScriptedInput::Wheel(int frame, Vector2 delta) { return Raw(frame, InputEvents::Wheel(delta)); }
// The event is carried through as it is. The finger number 0 is just a filler, and a raw touch
// event does not change the position Resolve remembers for that finger.
ScriptedInput& ScriptedInput::Raw(int frame, InputEvent event) { return Add({frame, Action::Raw, 0, false, {}, std::move(event)}); }

int ScriptedInput::lastFrame() const {
    int last = 0;
    // Steps may have been added out of order, so all are searched; an empty script gives 0.
    for (const auto& s : steps_) last = std::max(last, s.frame);
    return last;
}

void ScriptedInput::Resolve() {
    std::vector<Step> ordered = steps_;
    // The sort must be stable: steps of the same frame keep the order they were added in, so a
    // lift followed by a new press in one frame is not swapped.
    std::stable_sort(ordered.begin(), ordered.end(), [](const Step& a, const Step& b) { return a.frame < b.frame; });
    // An "up" without a position lifts the finger where it last was.
    std::map<int, Vector2> last;
    resolved_.clear();
    for (const auto& s : ordered) {
        if (s.action == Action::Raw) {
            resolved_.push_back({s.frame, s.raw});
            continue;
        }
        // Because the steps are sorted by now, "last" means last in time. A down at (50, 80) in
        // frame 3 and an up without position in frame 7 lift the finger at (50, 80).
        Vector2 p = s.hasPosition ? s.position : last[s.finger];
        last[s.finger] = p;
        PointerEventType type = s.action == Action::Down   ? PointerEventType::Down
                                : s.action == Action::Move ? PointerEventType::Move
                                : s.action == Action::Up   ? PointerEventType::Up
                                                           : PointerEventType::Cancel;
        resolved_.push_back({s.frame, PointerEvent{type, PointerSource::Touch, s.finger, p}});
    }
}

void ScriptedInput::Start() {
    // Resolving must come before the source is added, since Poll on a started script reads
    // resolved_ without building it.
    Resolve();
    next_ = 0;
    base_ = Time::frameCount();
    started_ = true;
    Input::AddSource(shared_from_this());
}

void ScriptedInput::Poll(long frame, std::vector<InputEvent>& out) {
    if (!started_) {
        // Added as a source without Start: the frame being prepared is its frame 1.
        Resolve();
        next_ = 0;
        // If the first poll is for frame 40, base_ becomes 39 and the local frame is 1.
        base_ = frame - 1;
        started_ = true;
    }
    long local = frame - base_;
    // The comparison is <= so that steps for frame 0, or for a frame that was not polled, go out
    // at the next poll instead of being lost. Stopping at the first later step relies on the list
    // being sorted.
    while (next_ < resolved_.size() && resolved_[next_].frame <= local) {
        out.push_back(resolved_[next_].event);
        ++next_;
    }
}

}  // namespace Engine
