// Runs a fuzz entry over every file of the folders (or the files) given on the command line, so that
// the seed corpus and every kept finding are replayed as an ordinary test, with any compiler.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* input, size_t length);

int main (int argc, char** argv)
{
    namespace fs = std::filesystem;
    std::vector<fs::path> inputs;

    for (int i = 1; i < argc; ++i)
    {
        if (fs::is_directory (argv[i]))
        {
            for (const auto& entry : fs::directory_iterator (argv[i]))
                if (entry.is_regular_file())
                    inputs.push_back (entry.path());
        }
        else
        {
            inputs.emplace_back (argv[i]);
        }
    }

    if (inputs.empty())
    {
        std::fprintf (stderr, "fuzz replay: no inputs\n");
        return 1;
    }

    for (const auto& path : inputs)
    {
        std::ifstream stream (path, std::ios::binary);
        const std::vector<char> bytes { std::istreambuf_iterator<char> (stream), std::istreambuf_iterator<char>() };

        if (! stream.good() && ! stream.eof())
        {
            std::fprintf (stderr, "fuzz replay: cannot read %s\n", path.c_str());
            return 1;
        }

        std::printf ("%s\n", path.filename().c_str());
        std::fflush (stdout);
        LLVMFuzzerTestOneInput (reinterpret_cast<const uint8_t*> (bytes.data()), bytes.size());
    }

    std::printf ("replayed %zu inputs\n", inputs.size());
    return 0;
}
