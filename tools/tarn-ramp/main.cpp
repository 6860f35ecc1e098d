// tarn-ramp: writes a ramp texture (PNG) from a JSON list of colour stops.
#include <iostream>
#include <string>

#include "tarn/tools/cli/CommandLine.h"
#include "tarn/tools/tarn-ramp/Ramp.h"

// Takes one ramp file to one PNG. Nothing is written until the description has been read and
// checked, so a bad input leaves an existing output as it was.
int main(int argc, char** argv) {
    CLI::App app;
    TarnCli::Configure(app, {"tarn-ramp",
                             "Writes a ramp texture (PNG) from a JSON list of colour stops (format: docs/ramp.md).",
                             {},
                             {{0, "the texture was written"},
                              {1, "the input is not a valid ramp or the PNG could not be written (a message says why)"},
                              {2, "the command line was not understood"}}});
    std::string input, output;
    app.add_option("input", input, "The ramp description (JSON)")->type_name("RAMP.json")->required();
    app.add_option("-o,--out", output, "The PNG file to write")->type_name("FILE.png")->required();
    if (auto exit = TarnCli::Parse(app, {argv + 1, argv + argc}, std::cout, std::cerr)) return *exit;

    TarnRamp::RampSpec spec;
    std::string error;
    // The message already names the input file, so only the program's name is added.
    if (!TarnRamp::ReadSpec(input, spec, error)) {
        std::cerr << "tarn-ramp: " << error << "\n";
        return 1;
    }
    const Engine::Image image = TarnRamp::Render(spec);
    // The suffix keeps the temporary file in the output's own folder, as a rename cannot cross
    // file systems: "a.png" is first written as "a.png.tmp".
    const std::string temp = output + ".tmp";
    // Written beside and renamed, so that a half-written file never takes the name.
    if (!image.WritePng(temp) || std::rename(temp.c_str(), output.c_str()) != 0) {
        // Clears away what a failed write or rename left behind; if there is no such file, the
        // call just fails and is ignored.
        std::remove(temp.c_str());
        std::cerr << "tarn-ramp: cannot write " << output << "\n";
        return 1;
    }
    std::cout << "ramp " << spec.width << "x" << spec.height << " -> " << output << "\n";
    return 0;
}
