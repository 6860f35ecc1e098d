/*
 * Turns the arguments, without the program name, into options and runs the app with them, unless
 * parsing already yields an exit code to return.
 */
#include <iostream>
#include <string>
#include <vector>

#include "tarn/app/GameApp.h"
#include "tarn/app/Options.h"

int main(int argc, char** argv) {
    TarnApp::Options options;
    if (auto exit = TarnApp::ParseOptions({argv + 1, argv + argc}, options, std::cout, std::cerr)) return *exit;
    return TarnApp::Run(options);
}
