// Runs a fuzz target over saved inputs, for the test suite: every file under each folder given
// (recursively, in name order) is handed to LLVMFuzzerTestOneInput once; a folder that is not
// there holds no inputs (a target's regressions folder appears with its first failing input).
// Each input is named before it runs, so the last name before a failed check or a sanitizer
// report is the input that failed.
#include "FuzzSupport.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

int main(int argc, char** argv)
{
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
    if (inputs.empty()) {
        std::fprintf(stderr, "no inputs to replay: every target has seeds\n");
        return 2;
    }

    for (const std::filesystem::path& path : inputs) {
        std::printf("input: %s\n", path.c_str());
        std::fflush(stdout);
        std::ifstream in(path, std::ios::binary);
        const std::vector<char> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    }
    for (auto step = fuzz::endSteps().rbegin(); step != fuzz::endSteps().rend(); ++step)
        (*step)();
    std::printf("%zu inputs replayed\n", inputs.size());
    return 0;
}
