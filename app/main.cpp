/*
 * Parses the command line, then either prints the parser's message and exits with its status or
 * runs the game with the options.
 */
#include <iostream>
#include <variant>

#include "app/CommandLine.h"
#include "app/GameApp.h"

int main(int argc, char** argv) {
    auto parsed = horde::ParseCommandLine(argc, argv);
    if (auto* error = std::get_if<horde::CommandLineError>(&parsed)) {
        (error->exitStatus == 0 ? std::cout : std::cerr) << error->message << "\n";
        return error->exitStatus;
    }
    return horde::RunGame(std::move(std::get<horde::RunOptions>(parsed)));
}
