// compression_bench round METHOD FILE...   (METHOD good, fast or auto)
//   For each file: compress and decompress in memory through the engine, one
//   line: file method input-bytes output-bytes compress-MB/s decompress-MB/s
//   ok|MISMATCH (MB = 1000000 bytes, best of three runs). zlib level 6 and
//   lz4 level 1 follow on lines of the same shape when built in.
// compression_bench pack METHOD IN OUT
// compression_bench unpack IN OUT
//   The component in file mode; prints its message and exits 1 on failure.
#include "Application.h"
#include "lzrw1.h"

#include <QApplication>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#ifdef HAVE_ZLIB
#include <zlib.h>
#endif
#ifdef HAVE_LZ4
#include <lz4.h>
#endif

namespace {

using Bytes = std::vector<std::uint8_t>;
using Clock = std::chrono::steady_clock;

// Names must match exactly, case included. "Good" or an empty name gives nullopt, which main
// answers with the usage text.
std::optional<TCompressMode> ModeOf(const std::string& name)
{
    if (name == "good")
        return Good;
    if (name == "fast")
        return Fast;
    if (name == "auto")
        return Auto;
    return std::nullopt;
}

// Replaces whatever out held. An empty file counts as success and gives an empty vector; false
// means the file could not be opened.
bool ReadAll(const std::string& name, Bytes& out)
{
    std::ifstream f(name, std::ios::binary);
    if (!f)
        return false;
    out.assign(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
    return true;
}

// Best time of three runs of fn, in seconds.
template <class F>
double BestOf3(F&& fn)
{
    // Far above any real run time, so the first run replaces it.
    double best = 1e30;
    for (int i = 0; i < 3; ++i) {
        const auto t0 = Clock::now();
        // fn runs three times, so it must rewind its input and reset its output itself. The caller
        // then checks what the last run left behind.
        fn();
        const double s = std::chrono::duration<double>(Clock::now() - t0).count();
        best = std::min(best, s);
    }
    return best;
}

void Line(const std::string& file, const char* method, std::size_t in, std::size_t out, double cs, double ds, bool ok)
{
    // Both speeds are taken over the uncompressed size, which keeps them comparable: 3,000,000
    // input bytes in 0.02 s print as 150.0 in either column.
    std::printf("%s %s %zu %zu %.1f %.1f %s\n", file.c_str(), method, in, out, in / 1e6 / cs, in / 1e6 / ds,
                ok ? "ok" : "MISMATCH");
    // Shows each result as soon as it is known, even when output goes to a pipe and a later file
    // ends the run.
    std::fflush(stdout);
}

bool RoundEngine(Tlzrw1& z, const std::string& file, const Bytes& input, TCompressMode mode, const char* method)
{
    // These live outside the timed lambdas because decompression reads what the last compression
    // run left in packed, and the final comparison reads restored.
    TMemoryStream src, packed, restored;
    src.Assign(input);
    z.SetUseStream(true);
    const double cs = BestOf3([&] {
        // Every run has to start from the same state, with the source at its first byte and no
        // output from the run before; otherwise packed would not hold exactly one result.
        src.Seek(0, soFromBeginning);
        packed.Clear();
        z.SetCompressMode(mode);
        z.SetInputStream(&src);
        z.SetOutputStream(&packed);
        z.Compress();
    });
    const double ds = BestOf3([&] {
        packed.Seek(0, soFromBeginning);
        restored.Clear();
        z.SetInputStream(&packed);
        z.SetOutputStream(&restored);
        z.Decompress();
    });
    const bool ok = restored.Bytes() == input;
    Line(file, method, input.size(), packed.Bytes().size(), cs, ds, ok);
    return ok;
}

#ifdef HAVE_ZLIB
bool RoundZlib(const std::string& file, const Bytes& input)
{
    // compressBound gives the worst-case size, so even input that does not shrink fits.
    Bytes packed(compressBound(input.size()));
    uLongf packedSize = 0;
    const double cs = BestOf3([&] {
        // compress2 takes the buffer's capacity in this variable and returns the packed length in
        // it, so it must be set again before each run.
        packedSize = packed.size();
        compress2(packed.data(), &packedSize, input.data(), input.size(), 6);
    });
    // A zlib stream does not record its original length; the buffer is sized from the input
    // instead.
    Bytes restored(input.size());
    const double ds = BestOf3([&] {
        uLongf n = restored.size();
        uncompress(restored.data(), &n, packed.data(), packedSize);
    });
    const bool ok = restored == input;
    Line(file, "zlib-6", input.size(), packedSize, cs, ds, ok);
    return ok;
}
#endif

#ifdef HAVE_LZ4
bool RoundLz4(const std::string& file, const Bytes& input)
{
    Bytes packed(LZ4_compressBound(static_cast<int>(input.size())));
    int packedSize = 0;
    const double cs = BestOf3([&] {
        // The final argument is LZ4's acceleration factor; 1 is its ordinary speed. The return
        // value is the packed length, needed again for decompression.
        packedSize = LZ4_compress_fast(reinterpret_cast<const char*>(input.data()), reinterpret_cast<char*>(packed.data()),
                                       static_cast<int>(input.size()), static_cast<int>(packed.size()), 1);
    });
    Bytes restored(input.size());
    const double ds = BestOf3([&] {
        LZ4_decompress_safe(reinterpret_cast<const char*>(packed.data()), reinterpret_cast<char*>(restored.data()),
                            packedSize, static_cast<int>(restored.size()));
    });
    const bool ok = restored == input;
    Line(file, "lz4-1", input.size(), static_cast<std::size_t>(packedSize), cs, ds, ok);
    return ok;
}
#endif

int Usage()
{
    // Exit code 2 marks a wrong call, distinct from 1 for a mismatch or a failure.
    std::fprintf(stderr,
                 "usage: compression_bench round good|fast|auto FILE...\n"
                 "       compression_bench pack good|fast|auto IN OUT\n"
                 "       compression_bench unpack IN OUT\n");
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    // Lets the program run without a display, yet respects a platform the caller has chosen. It
    // must be set before QApplication is built, which reads it.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc < 3)
        return Usage();
    const std::string command = argv[1];
    try {
        // One component serves all files of a round, so RoundEngine sets mode and streams anew for
        // each run.
        Tlzrw1 z;
        z.SetVisible(false);
        if (command == "round") {
            const auto mode = ModeOf(argv[2]);
            if (!mode || argc < 4)
                return Usage();
            bool allOk = true;
            for (int i = 3; i < argc; ++i) {
                Bytes input;
                // An unreadable file ends the whole round; lines already printed for earlier files
                // stand.
                if (!ReadAll(argv[i], input)) {
                    std::fprintf(stderr, "cannot read %s\n", argv[i]);
                    return 1;
                }
                // &= does not short-circuit as && would, so the remaining methods and files are
                // still measured after a mismatch.
                allOk &= RoundEngine(z, argv[i], input, *mode, argv[2]);
#ifdef HAVE_ZLIB
                allOk &= RoundZlib(argv[i], input);
#endif
#ifdef HAVE_LZ4
                allOk &= RoundLz4(argv[i], input);
#endif
            }
            return allOk ? 0 : 1;
        }
        if (command == "pack" && argc == 5) {
            const auto mode = ModeOf(argv[2]);
            if (!mode)
                return Usage();
            z.SetCompressMode(*mode);
            z.SetInputFile(argv[3]);
            z.SetOutputFile(argv[4]);
            std::printf("%s %s %d\n", argv[3], argv[4], z.Compress());
            return 0;
        }
        if (command == "unpack" && argc == 4) {
            z.SetInputFile(argv[2]);
            z.SetOutputFile(argv[3]);
            std::printf("%s %s %d\n", argv[2], argv[3], z.Decompress());
            return 0;
        }
        return Usage();
    } catch (const Exception& e) {
        std::printf("%s\n", e.Message().c_str());
        return 1;
    }
}
