// A driver of the fuzz targets for builds without libFuzzer: runs the target
// over each file named on the command line, or, with none, over a fixed,
// repeatable series of generated inputs (short ones of bytes the targets
// care about, and now and then one long enough for the heap's large blocks).
// A broken invariant aborts, as under libFuzzer.
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <random>
#include <string>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv);
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

void Run(const std::string& input) {
    LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(input.data()), input.size());
}

std::string Generated(std::mt19937& random, unsigned index) {
    static const char Interesting[] = "\"\" \t\x01\x1f !a\x7f\x80\xff";
    std::uniform_int_distribution<int> byte(0, 255);
    std::string input;
    if (index % 64 == 63) {
        input.assign(33000 + random() % 512, 'a');
        for (int i = 0; i < 8; ++i) {
            input[random() % input.size()] = Interesting[random() % (sizeof Interesting - 1)];
        }
        return input;
    }
    std::size_t length = random() % 1024;
    for (std::size_t i = 0; i < length; ++i) {
        input += random() % 2 == 0 ? Interesting[random() % (sizeof Interesting - 1)]
                                   : static_cast<char>(byte(random));
    }
    return input;
}

} // namespace

int main(int argc, char** argv) {
    LLVMFuzzerInitialize(&argc, &argv);
    if (argc > 1) {
        for (int i = 1; i < argc; ++i) {
            std::ifstream file(argv[i], std::ios::binary);
            Run(std::string(std::istreambuf_iterator<char>(file),
                            std::istreambuf_iterator<char>()));
        }
        return 0;
    }
    std::mt19937 random(20240611);
    constexpr unsigned Inputs = 1500;
    for (unsigned i = 0; i < Inputs; ++i) {
        Run(Generated(random, i));
    }
    std::printf("%u generated inputs\n", Inputs);
    return 0;
}
