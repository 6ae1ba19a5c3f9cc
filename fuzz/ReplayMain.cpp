// Runs a fuzz target over saved inputs, for the test suite: every file under each folder given
// (recursively, in name order) is handed to LLVMFuzzerTestOneInput once; a folder that is not
// there holds no inputs (a target's regressions folder appears with its first failing input). A failed check or a
// sanitizer report aborts; the input being run is named first.
#include "FuzzSupport.h"

#include <algorithm>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

std::string g_current;

void nameInputAndDie(int signal)
{
    const char* lead = "while running input: ";
    (void)!::write(2, lead, std::strlen(lead));
    (void)!::write(2, g_current.data(), g_current.size());
    (void)!::write(2, "\n", 1);
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

}  // namespace

int main(int argc, char** argv)
{
    for (int sig : {SIGABRT, SIGSEGV, SIGBUS, SIGFPE, SIGILL})
        std::signal(sig, nameInputAndDie);
    LLVMFuzzerInitialize(&argc, &argv);

    std::vector<std::filesystem::path> inputs;
    for (int i = 1; i < argc; ++i) {
        const std::filesystem::path root(argv[i]);
        if (std::filesystem::is_regular_file(root)) {
            inputs.push_back(root);
            continue;
        }
        if (!std::filesystem::is_directory(root))
            continue;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(root))
            if (entry.is_regular_file() && entry.path().filename().string().front() != '.')
                inputs.push_back(entry.path());
    }
    std::sort(inputs.begin(), inputs.end());

    for (const std::filesystem::path& path : inputs) {
        g_current = path.string();
        std::ifstream in(path, std::ios::binary);
        const std::vector<char> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    }
    std::printf("%zu inputs replayed\n", inputs.size());
    return 0;
}
