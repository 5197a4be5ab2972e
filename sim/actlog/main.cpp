// actloggen: writes a made-up activity-log file, or the writer's messages of the same records.
//
//   actloggen [--seed S] [--records N] [--prefix P] [--crlf] [--oversize] [--cut] [--empty] [--unstamped] FOLDER
//   actloggen [--seed S] [--records N] --messages FILE
//
// The file goes into FOLDER under a stamped name (printed). Messages are written one after the other, each after
// its length as a 32-bit little-endian number.
#include "sim/actlog/ActLogGenerator.h"

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>
#include <string_view>

namespace {

// Returns 2, so that a caller can tell a wrong command line from a failed write, which gives 1.
int usage()
{
    std::cerr << "usage: actloggen [--seed S] [--records N] [--prefix P] [--crlf] [--oversize] [--cut] [--empty] "
                 "[--unstamped] FOLDER\n"
                 "       actloggen [--seed S] [--records N] --messages FILE\n";
    return 2;
}

void writeMessage(std::ofstream& out, const std::string& message)
{
    // The length is split by shifts, so the byte order does not depend on the machine. A message
    // of 300 bytes, 0x12C, is preceded by 2C 01 00 00.
    const auto length = static_cast<uint32_t>(message.size());
    const char bytes[4] = {static_cast<char>(length & 0xFF), static_cast<char>((length >> 8) & 0xFF),
                           static_cast<char>((length >> 16) & 0xFF), static_cast<char>((length >> 24) & 0xFF)};
    out.write(bytes, 4);
    out.write(message.data(), static_cast<std::streamsize>(message.size()));
}

} // namespace

int main(int argc, char** argv)
{
    uint64_t seed = 1;
    size_t count = 1000;
    std::string prefix = "qn";
    std::string messages;
    std::string folder;
    bool stamped = true;
    actloggen::FileOptions options;
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        // An option that needs a value but comes last matches none of the value branches, and its
        // leading dashes keep it from being taken as the folder, so it ends in usage().
        const bool hasValue = i + 1 < argc;
        // The next argument is consumed whatever it looks like, even when it starts with dashes.
        // Text that is not a number reads as 0.
        if (argument == "--seed" && hasValue)
            seed = std::strtoull(argv[++i], nullptr, 10);
        else if (argument == "--records" && hasValue)
            count = std::strtoull(argv[++i], nullptr, 10);
        else if (argument == "--prefix" && hasValue)
            prefix = argv[++i];
        else if (argument == "--messages" && hasValue)
            messages = argv[++i];
        else if (argument == "--crlf")
            options.lineEnds = true;
        else if (argument == "--oversize")
            options.oversizePart = true;
        else if (argument == "--cut")
            options.cutLastPart = true;
        else if (argument == "--empty")
            options.emptyDictionary = true;
        else if (argument == "--unstamped")
            stamped = false;
        else if (!argument.starts_with("--") && folder.empty())
            folder = argument;
        else
            return usage();
    }
    // Exactly one target is needed: the two are equal when both are missing or both are given.
    if (folder.empty() == messages.empty())
        return usage();

    // Declared before the generator, which keeps a reference to it.
    const actloggen::Dictionary dictionary = actloggen::sampleDictionary();
    actloggen::Generator generator(seed, dictionary);
    std::vector<actloggen::Record> records;
    records.reserve(count);
    // All records are drawn before the output form is chosen, and no file option reaches the
    // generator, so a seed and a count give the same records in either form.
    for (size_t i = 0; i < count; ++i)
        records.push_back(generator.next());

    try {
        if (!messages.empty()) {
            // Opening is not checked here: on a stream that failed to open the writes do nothing,
            // and the flush below reports it.
            std::ofstream out(messages, std::ios::binary | std::ios::trunc);
            writeMessage(out, actloggen::dictionaryMessage(dictionary));
            for (const actloggen::Record& record : records)
                writeMessage(out, actloggen::recordMessage(record));
            if (!out.flush()) {
                std::cerr << "actloggen: cannot write " << messages << "\n";
                return 1;
            }
            return 0;
        }
        // The stamp is fixed, so another run with the same prefix and folder replaces the earlier
        // file.
        const std::filesystem::path path =
            std::filesystem::path(folder) / actloggen::fileName(prefix, 2001, 60, 23, 59, 59, stamped);
        actloggen::writeFile(path, dictionary, records, options);
        // Printed only once writeFile has returned without throwing, so a script can take the line
        // as the path of a finished file.
        std::cout << path.string() << "\n";
    } catch (const std::exception& error) {
        std::cerr << "actloggen: " << error.what() << "\n";
        return 1;
    }
    return 0;
}
