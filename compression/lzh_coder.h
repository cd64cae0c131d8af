#pragma once
// TLZH: LZSS over a 4096-byte ring with matches of 3..60 bytes found in
// binary search trees, and an adaptive Huffman code over 314 symbols (256
// literals, 58 match lengths) that both sides update after every symbol.
// The coder knows nothing of files or headers: it reads and writes one byte
// at a time through the callbacks it is handed.
#include "byte_callbacks.h"

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

using Int16 = std::int16_t;

// One item of an LZH stream: a symbol 0..255 (a literal byte) or 256..313 (a
// match of symbol - 253 bytes), and for a match its position value 0..4095.
struct LZHItem {
    std::uint16_t symbol = 0;
    std::uint16_t position = 0;
};

class TLZH {
public:
    static constexpr int N = 4096;          // ring buffer size
    static constexpr int F = 60;            // look-ahead, longest match
    static constexpr int THRESHOLD = 2;     // matches must be longer than this
    static constexpr int NUL = N;           // empty tree link
    static constexpr int N_CHAR = 256 - THRESHOLD + F;
    static constexpr int T = N_CHAR * 2 - 1;
    static constexpr int R = T - 1;         // root of the Huffman tree
    static constexpr unsigned MAX_FREQ = 0x8000;
    static constexpr int EXIT_OK = 0;
    static constexpr int EXIT_FAILED = 1;
    // Counts after freq[T] that the scan for an exchange may read.
    static constexpr int FreqScanSlack = 8;

    // Compresses all the input callback delivers; on success stores the
    // number of input bytes into bytesRead.
    void LZHPack(std::int32_t& bytesRead, TReadProc& ReadProc, TWriteProc& WriteProc);
    // Restores textSize bytes (the last match may run past it). Raises
    // ELzrw1Exception when the stream ends before they are restored.
    void LZHUnpack(std::int32_t textSize, TReadProc& ReadProc, TWriteProc& WriteProc);
    // Writes the stream of the given items as they stand, without a search:
    // the streams another coder of the format may write (any position value,
    // 4095 included), which LZHPack's own search would never choose.
    void LZHPackItems(std::span<const LZHItem> items, TWriteProc& WriteProc);

    std::uint16_t code = 0;   // last code written, left-aligned (first 16 bits)
    std::uint16_t len = 0;    // its length in bits

private:
    void InitTree();
    void InsertNode(int r);
    void DeleteNode(int p);
    void ReplaceNode(int p, int r);
    void update(int c);
    int Exchange(int x, std::uint16_t k);
    void CountFrom(int x);
    void StartHuff();
    void Putcode(int l, std::uint16_t c, TWriteProc& WriteProc);
    void reconst();
    void EncodeChar(unsigned c, TWriteProc& WriteProc);
    void EncodePosition(unsigned c, TWriteProc& WriteProc);
    void EncodeEnd(TWriteProc& WriteProc);
    struct BitSource;
    // The decoder reads the code tree's top TopBits levels from a table: by
    // the next TopBits bits, the nodes passed (the last one is where the
    // walk goes on) and how many bits that took.
    static constexpr int TopBits = 7;
    struct TopEntry {
        Int16 path[TopBits];
        std::uint8_t used;
    };
    struct UnpackTables {
        // Restored bytes: the window's last N bytes, then up to a piece of
        // new ones (and a last match running past it, written a word at a time).
        static constexpr int Piece = 32768;
        std::uint8_t history[N + Piece + F + 16];
        TopEntry top[1 << TopBits];
        // For each node above depth TopBits: its depth + 1 (0 for the nodes
        // below) and its code, the prefix that leads to it.
        std::uint8_t topDepth[T];
        std::uint16_t topPrefix[T];
    };
    void BuildTop();
    void VisitTop(int node, int depth, unsigned prefix, Int16* path);
    void UnmarkBelow(int node);
    void RepairTop(int x, int l);
    int DecodeChar(BitSource& in);
    unsigned DecodePosition(BitSource& in);
    void InitLZH();
    void EndLZH();

    // Releases the working tables however an operation ends.
    struct TablesHeld {
        TLZH& coder;
        ~TablesHeld() { coder.EndLZH(); }
    };

public:
    std::uint8_t putlen = 0;
    std::uint16_t putbuf = 0;
    std::int32_t textsize = 0;
    std::int32_t codesize = 0;
    std::int32_t printcount = 0;
    Int16 match_position = 0;
    Int16 match_length = 0;

private:
    // Working tables, held only while an operation runs.
    std::unique_ptr<std::uint8_t[]> text_buf;   // ring + copy area (+ slack for word compares)
    // Tree links: both children of a node side by side ([0] left, [1]
    // right), so the walk picks one by the comparison without a branch.
    std::unique_ptr<Int16[][2]> son2;
    std::unique_ptr<Int16[]> dad;
    std::unique_ptr<std::uint16_t[]> freq;
    std::unique_ptr<Int16[]> prnt;
    std::unique_ptr<Int16[]> son;
    // The decoder's restored bytes and its table of the code tree's top
    // levels (see lzh_unpack.cpp).
    std::unique_ptr<UnpackTables> unpack;
    // While the decoder runs: marks the nodes its top table was read from;
    // an exchange at one of them has the table repaired.
    std::uint8_t* onTop = nullptr;
};

// The prefix code of the upper 6 bits u of a match position: code length and
// code left-aligned in a byte, by u; and by a leading byte b, the u whose code
// is a prefix of b and that code's length.
extern const std::array<std::uint8_t, 64> p_len;
extern const std::array<std::uint8_t, 64> p_code;
extern const std::array<std::uint8_t, 256> d_code;
extern const std::array<std::uint8_t, 256> d_len;

// Whole-buffer forms of the two operations.
std::vector<std::uint8_t> LZHPackBytes(std::span<const std::uint8_t> input);
std::vector<std::uint8_t> LZHUnpackBytes(std::span<const std::uint8_t> stream, std::int32_t size);
std::vector<std::uint8_t> LZHStreamOfItems(std::span<const LZHItem> items);
