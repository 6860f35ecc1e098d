// tarn-synth: writes the game's sounds. Usage: tarn-synth <content/Sound folder> [name...]
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "tarn/engine/audio/AudioFile.h"
#include "tarn/tools/tarn-synth/Dsp.h"
#include "tarn/tools/tarn-synth/OggVorbisEncoder.h"
#include "tarn/tools/tarn-synth/Sounds.h"

namespace fs = std::filesystem;

namespace {

// Several build folders may generate into the same content folder at once: write beside the
// target and rename, so a reader never sees half a file.
bool WriteAtomically(const fs::path& path, const std::vector<std::uint8_t>& bytes) {
    std::error_code ec;
    // The error is not checked here, since a missing folder makes the open below fail.
    fs::create_directories(path.parent_path(), ec);
    fs::path tmp = path;
    // The process id keeps parallel runs from sharing a temporary file, and staying in the
    // target's folder keeps the rename on one filesystem.
    tmp += ".tmp" + std::to_string(static_cast<long>(::getpid()));
    {
        // The inner block closes the stream, and so empties its buffer, before the rename.
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        if (!out) return false;
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        if (!out) return false;
    }
    fs::rename(tmp, path, ec);
    if (ec) fs::remove(tmp, ec);
    return !ec;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2 || std::string(argv[1]) == "--help") {
        // --help answers on stdout; a missing folder is an error, on stderr with the program's name.
        std::FILE* to = argc < 2 ? stderr : stdout;
        std::fprintf(to, "%susage: tarn-synth <output folder> [name...]\nnames:", argc < 2 ? "tarn-synth: " : "");
        for (auto& n : TarnSynth::SoundNames()) std::fprintf(to, " %s", n.c_str());
        std::fprintf(to, "\n");
        return argc < 2 ? 2 : 0;
    }
    fs::path root = argv[1];
    std::vector<std::string> names(argv + 2, argv + argc);
    if (names.empty()) names = TarnSynth::SoundNames();

    for (const std::string& name : names) {
        TarnSynth::Sound s = TarnSynth::Synthesize(name);
        if (s.samples.empty()) {
            std::fprintf(stderr, "tarn-synth: unknown sound \"%s\"\n", name.c_str());
            return 2;
        }
        // Music is long: Vorbis keeps it small. Effects stay WAV, which loads instantly.
        bool ogg = s.folder == "BGM";
        std::vector<std::uint8_t> bytes = ogg ? TarnSynth::EncodeOggVorbis(s.samples, s.channels, TarnSynth::kRate)
                                              : Engine::AudioFile::EncodeWav16(s.samples, s.channels, TarnSynth::kRate);
        fs::path file = root / s.folder / (s.name + (ogg ? ".ogg" : ".wav"));
        if (bytes.empty() || !WriteAtomically(file, bytes)) {
            std::fprintf(stderr, "tarn-synth: cannot write %s\n", file.c_str());
            return 1;
        }
        auto l = TarnSynth::Measure(s.samples, s.channels);
        std::printf("%-32s %6.2f s %s  peak %6.1f dBFS  rms %6.1f dBFS  loudest 50 ms %6.1f dBFS%s\n", file.c_str(),
                    s.samples.size() / static_cast<double>(s.channels * TarnSynth::kRate),
                    s.channels == 2 ? "stereo" : "mono  ", TarnSynth::Db(l.peak), TarnSynth::Db(l.rms),
                    TarnSynth::Db(l.loudest), s.loop ? "  loop" : "");
    }
    return 0;
}
