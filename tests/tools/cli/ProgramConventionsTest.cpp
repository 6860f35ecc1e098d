// The three programs keep the same command-line conventions; each case runs the real program.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "tarn/tests/engine/platform/TempDir.h"

namespace {

// An exitCode of -1 marks a run that did not exit normally; it cannot be mistaken for a real
// status, as those run from 0 to 255.
struct Outcome {
    int exitCode = -1;
    std::string out, err;
};

// A file that cannot be opened reads as an empty string, the same as a program that printed
// nothing.
std::string ReadAll(const std::string& file) {
    std::ifstream in(file);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Arguments go through the shell, so the table keeps to plain tokens.
Outcome RunProgram(const std::string& program, const std::string& args, const TestFs::TempDir& dir) {
    // The program runs inside the case's temporary folder, so relative names such as
    // "does-not-exist" or "missing.json" are looked up there and not in the folder the tests were
    // started from. The two streams go to separate files to be checked apart, and stdin is
    // /dev/null so that a program reading input gets its end at once instead of waiting.
    std::string cmd = "cd " + dir.path() + " && " + program + " " + args + " >" + (dir / "out") + " 2>" + (dir / "err") +
                      " </dev/null";
    // std::system returns a wait status, not the exit code: on Linux an exit with 2 comes back as
    // 512, and WEXITSTATUS takes the 2 out of it.
    int status = std::system(cmd.c_str());
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadAll(dir / "out"), ReadAll(dir / "err")};
}

enum class Stream { Out, Err };

struct Case {
    const char* program;
    const char* args;
    int exitCode;
    Stream stream;     // where the text goes; the other stream stays empty unless noted
    const char* text;  // expected within it
    bool otherMayHaveText = false;
};

// Exit code 0 is for help and version, 2 for a command line that is refused, 1 for a run that got
// past its options and failed on what they name. Where a word is not understood, the row expects
// that word in the message even if a required option is missing too: "--bogus" for the server is
// reported as unknown, while "--data=d" alone leads to the complaint about "--port".
const Case kCases[] = {
    // help: stdout, exit 0, with the environment variables and exit codes
    {TARN_PATH, "--help", 0, Stream::Out, "Environment variables:"},
    {TARN_PATH, "-h", 0, Stream::Out, "Exit codes:"},
    {TARN_PATH, "--help", 0, Stream::Out, "TARN_CONTENT_DIR"},
    {TARN_PATH, "--help", 0, Stream::Out, "SDL_VIDEODRIVER"},
    {TARN_PATH, "--help", 0, Stream::Out, "http_proxy, HTTPS_PROXY"},
    {TARN_PATH, "--help", 0, Stream::Out, "NO_PROXY"},
    {TARN_BUNDLE_PATH, "--help", 0, Stream::Out, "Exit codes:"},
    {TARN_BUNDLE_PATH, "build --help", 0, Stream::Out, "--config"},
    {TARN_DEVSERVER_PATH, "--help", 0, Stream::Out, "TARN_NETWORK_SHARED_KEY_VM"},
    {TARN_DEVSERVER_PATH, "static --help", 0, Stream::Out, "--root"},
    {TARN_RAMP_PATH, "--help", 0, Stream::Out, "docs/ramp.md"},
    // version and build
    {TARN_PATH, "--version", 0, Stream::Out, "tarn 0.1.0 (build "},
    {TARN_BUNDLE_PATH, "--version", 0, Stream::Out, "tarn-bundle 0.1.0 (build "},
    {TARN_DEVSERVER_PATH, "--version", 0, Stream::Out, "tarn-devserver 0.1.0 (build "},
    {TARN_RAMP_PATH, "--version", 0, Stream::Out, "tarn-ramp 0.1.0 (build "},
    {TARN_RAMP_PATH, "ramp.json", 2, Stream::Err, "--out"},
    // unknown options and arguments: stderr, exit 2
    {TARN_PATH, "--no-such-option", 2, Stream::Err, "unknown option \"--no-such-option\""},
    {TARN_PATH, "stray", 2, Stream::Err, "unexpected argument \"stray\""},
    {TARN_BUNDLE_PATH, "", 2, Stream::Err, "subcommand"},
    {TARN_BUNDLE_PATH, "frobnicate", 2, Stream::Err, "frobnicate"},
    {TARN_BUNDLE_PATH, "build --config=a.json", 2, Stream::Err, "--out"},
    {TARN_BUNDLE_PATH, "inspect --config=a.json", 2, Stream::Err, "unknown option"},
    {TARN_DEVSERVER_PATH, "--bogus", 2, Stream::Err, "unknown option \"--bogus\""},
    {TARN_DEVSERVER_PATH, "--data=d", 2, Stream::Err, "--port"},
    {TARN_DEVSERVER_PATH, "static --root=does-not-exist", 2, Stream::Err, "--root"},
    // numbers: decimal, finite, in range
    {TARN_PATH, "--frames lots", 2, Stream::Err, "--frames"},
    {TARN_PATH, "--frames=0x10", 2, Stream::Err, "--frames"},
    {TARN_PATH, "--frames=-1", 2, Stream::Err, "--frames"},
    {TARN_PATH, "--frames 99999999999999999999", 2, Stream::Err, "out of range"},
    {TARN_PATH, "--frames", 2, Stream::Err, "--frames"},
    {TARN_PATH, "--seconds nan", 2, Stream::Err, "finite"},
    {TARN_PATH, "--seconds=inf", 2, Stream::Err, "finite"},
    {TARN_PATH, "--seconds=-inf", 2, Stream::Err, "finite"},
    {TARN_PATH, "--seconds 1e400", 2, Stream::Err, "out of range"},
    {TARN_PATH, "--seconds=-0.5", 2, Stream::Err, "--seconds"},
    {TARN_PATH, "--size=10x10", 2, Stream::Err, "--size"},
    {TARN_PATH, "--size=wide", 2, Stream::Err, "--size"},
    {TARN_PATH, "--log-level=loud", 2, Stream::Err, "--log-level"},
    {TARN_PATH, "--record a.json --replay b.json", 2, Stream::Err, "--replay"},
    {TARN_DEVSERVER_PATH, "--port=65536 --data=d", 2, Stream::Err, "--port"},
    {TARN_DEVSERVER_PATH, "--port 0x10 --data d", 2, Stream::Err, "--port"},
    {TARN_DEVSERVER_PATH, "static --root=. --port=nan", 2, Stream::Err, "--port"},
    // --x=y reaches the program: these fail later, on what the values name (exit 1)
    {TARN_PATH, "--headless --frames=1 --content=no-content --data-dir=data", 1, Stream::Err, "content folder not found"},
    {TARN_BUNDLE_PATH, "build --config=missing.json --out=out", 1, Stream::Err, "missing.json"},
    {TARN_BUNDLE_PATH, "inspect missing-manifest", 1, Stream::Err, "missing-manifest"},
    {TARN_DEVSERVER_PATH, "--port=0 --data=data --content=no-content", 1, Stream::Err, "no-content"},
    {TARN_RAMP_PATH, "missing-ramp.json --out=ramp.png", 1, Stream::Err, "missing-ramp.json"},
};

TEST(ProgramConventionsTest, EveryProgramKeepsTheSameCommandLineConventions) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(std::string(c.program) + " " + c.args);
        // Created inside the loop, so files one program leaves behind cannot change the outcome of
        // the next case.
        TestFs::TempDir dir;
        Outcome r = RunProgram(c.program, c.args, dir);
        EXPECT_EQ(r.exitCode, c.exitCode) << "stdout: " << r.out << "\nstderr: " << r.err;
        // Both names refer into `r`; the expected text is searched in one stream and the other is
        // kept for the check that it is empty.
        const std::string& where = c.stream == Stream::Out ? r.out : r.err;
        const std::string& other = c.stream == Stream::Out ? r.err : r.out;
        EXPECT_NE(where.find(c.text), std::string::npos) << "stdout: " << r.out << "\nstderr: " << r.err;
        // Exit 1 is exempt because such a program has already started its work and may have
        // written to stdout before it failed.
        if (c.exitCode != 1) EXPECT_EQ(other, "") << "help and usage errors use one stream each";
        // Every error line names the program it comes from.
        const std::string program = std::string(c.program).substr(std::string(c.program).rfind('/') + 1);
        // The name is what follows the last slash: "bin/tarn-ramp" gives "tarn-ramp". Without a
        // slash, rfind gives npos, npos + 1 wraps to 0 and the whole text is kept. Runs with exit
        // code 0 need no look here, since their stderr was already required to be empty.
        if (c.exitCode != 0) {
            std::istringstream lines(r.err);
            // rfind with position 0 can match at the very start only, which makes it a prefix
            // test. An empty stderr gives no lines and passes this loop; the search for the
            // expected text is what catches it.
            for (std::string line; std::getline(lines, line);)
                EXPECT_EQ(line.rfind(program + ": ", 0), 0u) << "stderr: " << r.err;
        }
    }
}

}  // namespace
